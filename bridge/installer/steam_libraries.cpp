#include "bridge/installer/steam_libraries.h"

#include "bridge/installer/addon_folders.h"
#include "platform/plain_file.h"

#include <algorithm>
#include <array>
#include <compare>
#include <set>

#include <sys/stat.h>

namespace sky {
namespace fs = std::filesystem;

namespace {

// Steam writes the root, the numbered entries and their "apps" lists; anything deeper is
// not a library list.
constexpr std::size_t maxDepth = 16;
// A library list is a few kilobytes; a larger file is not read past this.
constexpr std::size_t maxListBytes = 1 << 20;

enum class Kind { Text, Open, Close, End, Fault };

struct Token {
    Kind kind;
    std::string text;
};

// Splits KeyValues text into quoted or bare texts and braces; "//" starts a comment to the
// line end, and bracketed conditions ("[$WIN32]") are left out.
class Tokens {
  public:
    explicit Tokens(std::string_view text) : rest_(text) {}

    Token next() {
        for (;;) {
            skipSpaceAndComments();
            if (rest_.empty()) return {Kind::End, {}};
            if (rest_.front() != '[') break;
            const auto close = rest_.find(']');
            if (close == std::string_view::npos) return {Kind::Fault, {}};
            rest_.remove_prefix(close + 1);
        }
        const char c = rest_.front();
        if (c == '{' || c == '}') {
            rest_.remove_prefix(1);
            return {c == '{' ? Kind::Open : Kind::Close, {}};
        }
        return c == '"' ? quoted() : bare();
    }

  private:
    static bool isSpace(char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    }

    void skipSpaceAndComments() {
        for (;;) {
            while (!rest_.empty() && isSpace(rest_.front())) rest_.remove_prefix(1);
            if (!rest_.starts_with("//")) return;
            const auto end = rest_.find('\n');
            rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end);
        }
    }

    Token quoted() {
        static constexpr std::array<std::pair<char, char>, 3> escapes = {
            {{'n', '\n'}, {'t', '\t'}, {'r', '\r'}}};
        std::string text;
        for (std::size_t i = 1; i < rest_.size(); ++i) {
            char c = rest_[i];
            if (c == '"') {
                rest_.remove_prefix(i + 1);
                return {Kind::Text, std::move(text)};
            }
            if (c == '\\' && i + 1 < rest_.size()) {
                c = rest_[++i];
                const auto* e = std::ranges::find(escapes, c, &std::pair<char, char>::first);
                if (e != escapes.end()) c = e->second;
            }
            text += c;
        }
        return {Kind::Fault, {}};
    }

    Token bare() {
        std::size_t n = 0;
        while (n < rest_.size() && !isSpace(rest_[n]) && rest_[n] != '"' && rest_[n] != '{' &&
               rest_[n] != '}') {
            ++n;
        }
        Token t{Kind::Text, std::string(rest_.substr(0, n))};
        rest_.remove_prefix(n);
        return t;
    }

    std::string_view rest_;
};

bool isNumber(std::string_view s) {
    return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

// Where the walk stands: the keys of the open blocks, outermost first.
bool inLibraryEntry(const std::vector<std::string>& blocks) {
    return blocks.size() == 2 && equalIgnoringCase(blocks[0], "libraryfolders") &&
           isNumber(blocks[1]);
}

std::string readList(const fs::path& file) {
    PlainFileIn in(file, maxListBytes);
    return in.readRest();
}

// A folder as the disk knows it, whatever name reaches it.
struct FolderId {
    dev_t device;
    ino_t inode;
    auto operator<=>(const FolderId&) const = default;
};

std::optional<FolderId> folderId(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return FolderId{st.st_dev, st.st_ino};
}

// Libraries in the order they were first reached; a list may name thousands, so each is
// looked up once and compared by identity, never with every earlier one.
class LibraryList {
  public:
    // Adds the library unless it is gone or already listed (by another name too).
    void add(const fs::path& library) {
        const auto id = folderId(library);
        if (id && seen_.insert(*id).second) paths_.push_back(library);
    }
    const std::vector<fs::path>& paths() const { return paths_; }

  private:
    std::set<FolderId> seen_;
    std::vector<fs::path> paths_;
};

} // namespace

std::vector<std::string> libraryFolderPaths(std::string_view vdf) {
    std::vector<std::string> paths;
    std::vector<std::string> blocks;
    bool entryHasPath = false;
    Tokens tokens(vdf);
    for (;;) {
        Token key = tokens.next();
        if (key.kind == Kind::Close && !blocks.empty()) {
            blocks.pop_back();
            continue;
        }
        if (key.kind != Kind::Text) break; // the end, or a fault
        Token value = tokens.next();
        if (value.kind == Kind::Open) {
            if (blocks.size() == maxDepth) break;
            blocks.push_back(std::move(key.text));
            if (blocks.size() == 2) entryHasPath = false; // a new entry
            continue;
        }
        if (value.kind != Kind::Text) break;
        if (inLibraryEntry(blocks) && !entryHasPath && equalIgnoringCase(key.text, "path")) {
            entryHasPath = true;
            if (value.text.starts_with('/') && isPathText(value.text)) {
                paths.push_back(std::move(value.text));
            }
        }
    }
    return paths;
}

std::vector<fs::path> steamLibraries(const fs::path& home) {
    LibraryList roots;
    for (const fs::path& root : {home / ".local" / "share" / "Steam", home / ".steam" / "steam"}) {
        roots.add(root);
    }
    LibraryList libraries;
    for (const fs::path& root : roots.paths()) {
        libraries.add(root);
        for (const std::string& path :
             libraryFolderPaths(readList(root / "steamapps" / "libraryfolders.vdf"))) {
            libraries.add(path);
        }
    }
    return libraries.paths();
}

std::optional<fs::path> steamPrefix(std::span<const fs::path> libraries, std::string_view appId) {
    for (const fs::path& library : libraries) {
        const fs::path prefix = library / "steamapps" / "compatdata" / appId / "pfx";
        if (isFolder(prefix)) return prefix;
    }
    return std::nullopt;
}

} // namespace sky
