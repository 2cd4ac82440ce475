/*
 * Turns a configuration index into the IPv4 address and port to connect to, or into a one-line
 * error that says what is wrong. The search walks a list of folders, and the first one holding the
 * file decides: its text is read under a size cap and handed to the parser, which picks out one
 * section and checks its values. If no folder holds the file, index 0 gets a built-in endpoint and
 * other indexes fail. The folder list can be replaced at run time; that override is the only state
 * shared between calls, and a mutex guards it.
 */
#include "platform/simconnect_config.h"

#include "platform/known_folders.h"
#include "platform/plain_file.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <mutex>
#include <sstream>

namespace sky {
namespace {

// A configuration file is a few lines; anything much larger is not one.
constexpr std::size_t kMaxConfigBytes = 64 * 1024;

std::mutex foldersLock;
// Guarded by foldersLock. Empty means no override is set, so the default folders apply.
std::vector<std::filesystem::path> folderOverride;

// The result is a view into the caller's text and is valid only as long as that text. Dropping
// '\r' lets files with Windows line ends parse the same way.
std::string_view trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

bool sameText(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool allDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The configuration index a section header names, or nothing for another section.
std::optional<unsigned> sectionIndex(std::string_view name) {
    constexpr std::string_view kBase = "SimConnect";
    if (sameText(name, kBase)) return 0u;
    // At least one character must follow the dot, so "SimConnect." is refused here and std::stoul
    // below never gets an empty string.
    if (name.size() <= kBase.size() + 1 || !sameText(name.substr(0, kBase.size()), kBase) ||
        name[kBase.size()] != '.')
        return std::nullopt;
    const std::string_view digits = name.substr(kBase.size() + 1);
    // Six digits fit an unsigned, so the conversion cannot overflow. Leading zeros are accepted:
    // "SimConnect.007" gives 7, and "SimConnect.0" gives 0 like the bare name.
    if (digits.size() > 6 || !allDigits(digits)) return std::nullopt;
    return static_cast<unsigned>(std::stoul(std::string(digits)));
}

std::optional<std::uint16_t> parsePort(std::string_view text) {
    if (text.empty() || text.size() > 5 || !allDigits(text)) return std::nullopt;
    const unsigned long port = std::stoul(std::string(text));
    // Five digits still allow 65536 to 99999, which would wrap in 16 bits: 65616 would become 80.
    if (port == 0 || port > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

std::optional<std::string> parseAddress(std::string_view text) {
    if (sameText(text, "localhost")) return std::string(kDefaultSimConnectAddress);
    in_addr addr{};
    // inet_pton needs a terminated string, which a view does not promise. It takes numeric
    // addresses only, so host names other than localhost are refused.
    const std::string s(text);
    if (::inet_pton(AF_INET, s.c_str(), &addr) != 1) return std::nullopt;
    return s;
}

// A value as the log shows it: printable characters only, and not too long.
std::string shown(const std::string& value) {
    std::string out = value.substr(0, 64);
    for (char& c : out)
        if (!std::isprint(static_cast<unsigned char>(c))) c = '?';
    return out;
}

SimConnectConfig failure(std::string error) {
    return SimConnectConfig{std::nullopt, std::move(error)};
}

} // namespace

SimConnectConfig parseSimConnectConfig(std::string_view text, unsigned index,
                                       const std::string& file) {
    std::optional<std::string> protocol, address, port;
    bool inSection = false;
    bool sectionSeen = false;
    std::istringstream lines{std::string(text)};
    for (std::string raw; std::getline(lines, raw);) {
        const std::string_view line = trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            const auto idx = close == std::string_view::npos
                                 ? std::nullopt
                                 : sectionIndex(trim(line.substr(1, close - 1)));
            // Any header line ends the section before it, even one that is unknown or lacks its
            // ']'. With index 2, "[SimConnect.2]" yields "SimConnect.2", then 2, and its keys
            // count until the next header.
            inSection = idx && *idx == index;
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        const auto eq = line.find('=');
        if (!inSection || eq == std::string_view::npos) continue;
        const std::string_view key = trim(line.substr(0, eq));
        // Copied because the view points into raw, which the next line overwrites. When a key
        // repeats, the last value wins, also across repeated sections of the same index.
        const std::string value(trim(line.substr(eq + 1)));
        if (sameText(key, "Protocol")) protocol = value;
        if (sameText(key, "Address")) address = value;
        if (sameText(key, "Port")) port = value;
    }
    const std::string where = file + ": ";
    const std::string section =
        index == 0 ? "[SimConnect]" : "[SimConnect." + std::to_string(index) + "]";
    if (!sectionSeen) return failure(where + "no " + section + " section");
    // A key with nothing after '=' counts as present here and fails its own check below.
    if (!protocol || !address || !port)
        return failure(where + section + " needs Protocol, Address and Port");
    if (!sameText(*protocol, "IPv4"))
        return failure(where + "Protocol=" + shown(*protocol) + " is not served here: only IPv4");
    const auto ip = parseAddress(*address);
    if (!ip)
        return failure(where + "Address=" + shown(*address) +
                       " is not an IPv4 address such as 192.168.1.20");
    const auto number = parsePort(*port);
    if (!number) return failure(where + "Port=" + shown(*port) + " is not a port number");
    return SimConnectConfig{SimConnectEndpoint{*ip, *number, file}, {}};
}

SimConnectConfig findSimConnectConfig(unsigned index) {
    for (const auto& folder : simConnectConfigFolders()) {
        if (folder.empty()) continue;
        const std::filesystem::path file = folder / kSimConnectConfigName;
        std::error_code ec;
        // A folder that cannot be examined is passed over like one without the file. Once a file
        // is found, every problem with it is final and later folders are not tried.
        if (!std::filesystem::exists(file, ec)) continue;
        const std::string name = "SimConnect.cfg in " + folder.string();
        if (!std::filesystem::is_regular_file(file, ec))
            return failure(name + ": not a plain file");
        // The size a file claims is not trusted: a file behind a link may read far longer.
        PlainFileIn in(file, kMaxConfigBytes);
        if (!in) return failure(name + ": cannot be read");
        const std::string text = in.readRest();
        if (in.overCap()) return failure(name + ": too large to be one");
        return parseSimConnectConfig(text, index, name);
    }
    if (index != 0)
        return failure("no SimConnect.cfg holds configuration " + std::to_string(index));
    return SimConnectConfig{
        SimConnectEndpoint{kDefaultSimConnectAddress, kDefaultSimConnectPort, "built-in default"},
        {}};
}

std::vector<std::filesystem::path> simConnectConfigFolders() {
    {
        std::lock_guard lock(foldersLock);
        if (!folderOverride.empty()) return folderOverride;
    }
    std::error_code ec;
    // Either path may come back empty, when the current folder or the home folder cannot be
    // determined; findSimConnectConfig skips empty entries.
    return {std::filesystem::current_path(ec), homeFolder().value_or(std::filesystem::path())};
}

// An empty list brings the default folders back.
void setSimConnectConfigFolders(std::vector<std::filesystem::path> folders) {
    std::lock_guard lock(foldersLock);
    folderOverride = std::move(folders);
}

} // namespace sky
