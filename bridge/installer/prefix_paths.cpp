#include "bridge/installer/prefix_paths.h"

#include "bridge/installer/addon_folders.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <vector>

namespace sky {
namespace fs = std::filesystem;

namespace {

bool entryExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// The sub-folders of `folder` (links to folders count), by name.
std::vector<std::string> subFolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (isFolder(it->path())) names.push_back(it->path().filename().string());
    }
    return names;
}

// The name on disk of the entry `step` of `folder`: the exact name when it is there, else
// the one name that differs only in letter case.
std::optional<std::string> nameOnDisk(const fs::path& folder, std::string_view step) {
    if (entryExists(folder / step)) return std::string(step);
    std::optional<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!equalIgnoringCase(name, step)) continue;
        if (found) return std::nullopt; // which one the user meant cannot be told
        found = std::move(name);
    }
    return found;
}

bool isDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// The folder the drive stands for: where the prefix's dosdevices link "<letter>:" points
// (a relative link from the dosdevices folder), drive_c for "c:" without one.
std::optional<fs::path> driveFolder(const fs::path& prefix, char letter) {
    const fs::path devices = prefix / "dosdevices";
    // Wine names the links in lower case.
    const char lower =
        letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
    const std::string name{lower, ':'};
    std::error_code ec;
    const fs::path target = fs::read_symlink(devices / name, ec);
    if (!ec && !target.empty()) {
        return target.is_absolute() ? target : (devices / target).lexically_normal();
    }
    if (name == "c:" && !entryExists(devices / name)) return prefix / "drive_c";
    return std::nullopt;
}

std::vector<std::string_view> steps(std::string_view rest) {
    std::vector<std::string_view> out;
    while (!rest.empty()) {
        const auto end = std::ranges::find_if(rest, isSeparator) - rest.begin();
        const auto length = static_cast<std::size_t>(end);
        if (length > 0) out.push_back(rest.substr(0, length)); // repeated separators are one
        rest.remove_prefix(std::min(rest.size(), length + 1));
    }
    return out;
}

} // namespace

std::optional<fs::path> prefixUserFolder(const fs::path& prefix,
                                         std::span<const std::string> names) {
    const fs::path users = prefix / "drive_c" / "users";
    for (const std::string& name : names) {
        if (!name.empty() && fs::path(name).filename() == name && name != "." && name != ".." &&
            isFolder(users / name)) {
            return users / name;
        }
    }
    std::vector<std::string> others = subFolderNames(users);
    std::erase(others, "Public");
    if (others.size() != 1) return std::nullopt;
    return users / others.front();
}

PrefixAppData prefixAppData(const fs::path& userFolder) {
    // Today's layout, then the older one, for the roaming and the local folder.
    constexpr std::array<std::array<std::string_view, 2>, 2> layouts = {{
        {"AppData/Roaming", "Application Data"},
        {"AppData/Local", "Local Settings/Application Data"},
    }};
    const bool older = !isFolder(userFolder / "AppData") && isFolder(userFolder / layouts[0][1]);
    const std::size_t pick = older ? 1 : 0;
    return {userFolder / layouts[0][pick], userFolder / layouts[1][pick]};
}

std::optional<fs::path> windowsPathInPrefix(const fs::path& prefix, std::string_view windowsPath) {
    const std::string_view text = windowsPath;
    if (!isPathText(text) || text.size() < 2 || !isDriveLetter(text[0]) || text[1] != ':' ||
        (text.size() > 2 && !isSeparator(text[2]))) {
        return std::nullopt;
    }
    std::optional<fs::path> folder = driveFolder(prefix, text[0]);
    if (!folder || !isFolder(*folder)) return std::nullopt;
    for (std::string_view step : steps(text.substr(2))) {
        if (step == "." || step == "..") return std::nullopt;
        const std::optional<std::string> name = nameOnDisk(*folder, step);
        if (!name) return std::nullopt;
        *folder /= *name;
        if (!isFolder(*folder)) return std::nullopt;
    }
    return folder;
}

} // namespace sky
