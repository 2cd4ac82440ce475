/*
 * Tests folders and names for the installer and carries out its deletes and copies. Both changing
 * operations pass through the same steps: the name and folder text are checked, resolved paths are
 * compared, and then the disk is changed. Filesystem errors are taken as error codes and folded
 * into the bool result. Nothing is remembered between calls, so each call looks at the disk
 * afresh.
 */
#include "bridge/installer/addon_folders.h"

#include "bridge/installer/addon_versions.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace sky {
namespace fs = std::filesystem;

namespace {

// A single entry name: no separator, no "." or "..", so folder / name stays in folder.
bool isPlainName(std::string_view name) {
    // An empty name would make folder / name stand for the folder itself, so a delete would hit
    // the whole folder.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos && name.find('\0') == name.npos;
}

// The current row matches as well as the old ones, because delete_wrong_WASM removes the current
// version through deleteEntry.
bool isVersionName(std::string_view name) {
    return std::ranges::find(WASMversionname, name) != WASMversionname.end();
}

// Compares whole path steps, so "/a/../b" is caught while a folder called "..b" is not.
bool hasParentStep(const fs::path& path) {
    return std::ranges::any_of(path, [](const fs::path& step) { return step == ".."; });
}

// The path of `name` inside `folder` as it goes to the system, or nothing unless its bytes
// are exactly the folder's, one separator and the name, and its parent, resolved through
// links, is the folder itself.
std::optional<fs::path> childPath(const fs::path& folder, std::string_view name) {
    // For "/srv/C" and "Velmora_WASM_V1.0" the expected text is "/srv/C/Velmora_WASM_V1.0";
    // "/srv/C/" gets no second separator.
    const fs::path entry = folder / fs::path(name);
    std::string expected = folder.native();
    if (!expected.ends_with('/')) expected += '/';
    expected += name;
    if (entry.native() != expected || !isPathText(entry.native())) return std::nullopt;
    std::error_code ec1, ec2;
    // Resolves the parent rather than the entry: the entry may be a link that is to be removed as
    // a link, or may be missing, which canonical reports as an error.
    const fs::path parent = fs::canonical(entry.parent_path(), ec1);
    const fs::path resolved = fs::canonical(folder, ec2);
    if (ec1 || ec2 || parent != resolved) return std::nullopt;
    return entry;
}

// Whether `inner` is `outer` or lies below it, comparing resolved paths.
bool isWithin(const fs::path& inner, const fs::path& outer) {
    // A trailing separator leaves an empty last step that would spoil the comparison, so "/a/b/"
    // is cut to "/a/b".
    const auto resolved = [](const fs::path& p, std::error_code& ec) {
        fs::path r = fs::weakly_canonical(p, ec).lexically_normal();
        return r.has_filename() ? r : r.parent_path();
    };
    std::error_code ec1, ec2;
    const fs::path in = resolved(inner, ec1);
    const fs::path out = resolved(outer, ec2);
    if (ec1 || ec2) return true; // cannot tell: count as inside, so nothing is done
    // With outer "/a/b", inner "/a/b/c" gives "c" and "/a/b" gives ".", both within; "/a/x" gives
    // "../x", which is not.
    const fs::path rel = in.lexically_relative(out);
    return !rel.empty() && *rel.begin() != "..";
}

} // namespace

bool isPathText(std::string_view text) {
    return std::ranges::none_of(text, [](char c) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

bool isFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

bool isUsableFolder(const fs::path& folder) {
    return !folder.empty() && folder.is_absolute() && isPathText(folder.native()) &&
           !hasParentStep(folder) && isFolder(folder);
}

bool folderHolds(const fs::path& folder, std::string_view name) {
    if (!isUsableFolder(folder)) return false;
    std::error_code ec;
    // increment(ec) is used because ++ would throw; an error ends the listing, and a name not met
    // by then counts as absent.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string() == name) return true;
    }
    return false;
}

bool deleteEntry(const fs::path& folder, std::string_view name, const fs::path& keep) {
    if (!isPlainName(name) || !isVersionName(name) || !isUsableFolder(folder)) return false;
    const std::optional<fs::path> child = childPath(folder, name);
    if (!child) return false;
    const fs::path& entry = *child;
    std::error_code ec;
    // Looks at the link itself, so a link whose target has vanished is still found and removed.
    const fs::file_status st = fs::symlink_status(entry, ec);
    if (ec || !fs::exists(st)) return true;
    if (fs::is_symlink(st)) {
        fs::remove(entry, ec);
    } else {
        // Refuses when `keep` is the entry or lies anywhere below it, and also when either path
        // cannot be resolved. Links skip this test because removing one leaves its target in
        // place.
        if (!keep.empty() && isWithin(keep, entry)) return false;
        if (fs::is_directory(st)) {
            fs::remove_all(entry, ec); // does not follow links inside
        } else {
            fs::remove(entry, ec);
        }
    }
    // A fresh look decides, so a folder that was emptied in part but still stands gives false.
    return !fs::exists(fs::symlink_status(entry, ec));
}

bool copyFolderInto(const fs::path& source, const fs::path& folder) {
    std::error_code ec;
    if (!isUsableFolder(folder) || !fs::is_directory(source, ec)) return false;
    // A source written as "/p/x/" has an empty file name, so "x" is taken from its parent path.
    const fs::path name =
        source.filename().empty() ? source.parent_path().filename() : source.filename();
    if (!isPlainName(name.string()) || isWithin(folder, source)) return false;
    const fs::path target = folder / name;
    if (fs::exists(fs::symlink_status(target, ec))) return false;
    fs::copy(source, target, fs::copy_options::recursive, ec);
    return !ec;
}

} // namespace sky
