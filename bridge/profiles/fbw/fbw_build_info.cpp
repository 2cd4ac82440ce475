/*
 * Turns the installed add-ons' build-info files into the answer fbwNewVariant gives.
 * checkBuildInfo fills the _temp flags for both simulator editions, and applyBuildInfo later
 * carries the running edition's pair into FBW_ver_dev and HEADWIND_new. Those two start at 0 and
 * are only raised here, so the classic variant holds until results have been applied.
 */
#include "bridge/profiles/fbw/fbw_build_info.h"

#include "bridge/sim/dispatch_core.h"
#include "bridge/sim/identification.h"
#include "platform/plain_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <istream>
#include <string_view>

int FBW_ver_dev_temp = 0;
int FBW_ver_dev_temp2024 = 0;
int HEADWIND_new_temp = 0;
int HEADWIND_new_temp2024 = 0;
int FBW_ver_dev = 0;
int HEADWIND_new = 0;
int FBW_ver_checked = 0;

namespace sky::buildinfo {

namespace {

constexpr std::string_view kKey = "pretty_release_name";
constexpr std::size_t kKeyAt = 5;
constexpr std::size_t kMinLine = 25;
// A build-info file is a few hundred bytes; more is not one.
constexpr std::size_t kMaxRead = 64 * 1024;
constexpr std::size_t kMaxLine = 4096;

constexpr std::array<std::string_view, 6> kOldHeadwind{"0.6", "0.5", "0.4", "0.3", "0.2", "0.1"};

// The length test must come first, because substr throws when its start lies past the end, as
// position 5 does in a 3-character line.
bool isReleaseNameLine(std::string_view line) {
    return line.size() >= kMinLine && line.substr(kKeyAt, kKey.size()) == kKey;
}

} // namespace

std::filesystem::path a32nxFile(const std::string& communityFolder) {
    return std::filesystem::path(communityFolder) / "flybywire-aircraft-a320-neo" /
           "a32nx_build_info.json";
}

std::filesystem::path a339xFile(const std::string& communityFolder) {
    return std::filesystem::path(communityFolder) / "headwindsim-aircraft-a330-900" /
           "a339x_build_info.json";
}

std::string releaseNameLine(const std::filesystem::path& file) {
    sky::PlainFileIn in(file, kMaxRead);
    if (!in) return {};
    // The first word of the file is skipped; the rest of its line is the first line.
    char c = 0;
    while (in.get(c) && std::isspace(static_cast<unsigned char>(c))) continue;
    while (in && !std::isspace(static_cast<unsigned char>(c))) {
        if (!in.get(c)) break;
    }
    // A newline has already ended the first line and stays consumed. Other whitespace goes back,
    // since it belongs to that line and shifts the key's position.
    if (in && c != '\n') in.unget();
    std::string line;
    while (in.nextLineWithin(line, kMaxLine)) {
        // The carriage return of a CRLF file would otherwise count towards the minimum length.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (isReleaseNameLine(line)) return line;
    }
    return {};
}

// An empty line, as from a missing file or an unsaved folder, does not contain "stable" and so
// gives 1.
int a32nxIsDevelopment(const std::string& releaseLine) {
    return releaseLine.find("stable") == std::string::npos ? 1 : 0;
}

// Matches anywhere in the line: "0.6.2" contains "0.6" and gives 0, while "0.7.1" contains none of
// the six and gives 1, as does an empty line.
int a339xIsNew(const std::string& releaseLine) {
    const bool old = std::any_of(kOldHeadwind.begin(), kOldHeadwind.end(),
                                 [&](auto v) { return releaseLine.find(v) != std::string::npos; });
    return old ? 0 : 1;
}

} // namespace sky::buildinfo

namespace {

// A folder that was never saved names no file (not one relative to the working directory).
std::string releaseLineUnder(const std::string& folder,
                             std::filesystem::path (*file)(const std::string&)) {
    return folder.empty() ? std::string() : sky::buildinfo::releaseNameLine(file(folder));
}

} // namespace

void checkBuildInfo(const std::string& folder2020, const std::string& folder2024) {
    using namespace sky::buildinfo;
    FBW_ver_dev_temp = a32nxIsDevelopment(releaseLineUnder(folder2020, a32nxFile));
    FBW_ver_dev_temp2024 = a32nxIsDevelopment(releaseLineUnder(folder2024, a32nxFile));
    HEADWIND_new_temp = a339xIsNew(releaseLineUnder(folder2020, a339xFile));
    HEADWIND_new_temp2024 = a339xIsNew(releaseLineUnder(folder2024, a339xFile));
    FBW_ver_checked = 1;
}

void applyBuildInfo() {
    // Returning here leaves FBW_ver_checked unchanged, so a later call can still apply the
    // results.
    if (MSFS_open_seen != 1) return;
    const bool edition2024 = MSFS2024 == 1;
    if ((edition2024 ? HEADWIND_new_temp2024 : HEADWIND_new_temp) == 1) HEADWIND_new = 1;
    if ((edition2024 ? FBW_ver_dev_temp2024 : FBW_ver_dev_temp) == 1) FBW_ver_dev = 1;
    FBW_ver_checked = 2;
}

bool fbwNewVariant() {
    return (FBW_ver_dev == 1 && FBW_320 == 1) || (HEADWIND == 1 && HEADWIND_new == 1);
}
