/*
 * Finds the simulator installs and works out the Community folder and texts that the install page
 * shows for each edition. readKnownFolders has to run first, since detectInstalls skips a row
 * whose known folder was not obtained. For each remaining row the data folder is looked for, then
 * its UserCfg.opt is read, and at the end the two stores of an edition are summed up. All results
 * live in the shared InstallerState, which the rows reach through member pointers, so one code
 * path serves all four installs. The text "0" stands for nothing found.
 */
#include "bridge/installer/discovery.h"

#include "bridge/installer/addon_folders.h"
#include "bridge/installer/prefix_paths.h"
#include "bridge/installer/sim_data_folders.h"
#include "platform/plain_file.h"

#include <filesystem>

namespace sky {
namespace fs = std::filesystem;

namespace {

using S = InstallerState;

// One install: where its data folder is looked for and which state it fills.  Steam
// installs keep their data in the roaming folder; Microsoft Store installs under
// local + "Packages", with their settings and packages in "LocalCache".
struct InstallRow {
    int MSFSversion;
    int appdata_type;
    std::string_view entry;
    // Set once the data folder is seen; the next two flags mark further stages: UserCfg.opt
    // present, and a packages line in it accepted.
    bool S::*detected;
    bool S::*userCfg;
    bool S::*userCfgLine;
    // Starts as the standard Community folder, or "0", and is replaced by `userCfgPath` when a
    // packages line was accepted.
    std::string S::*path;
    std::string S::*userCfgPath;
};

// Each pair of edition and store must appear once, because installRow returns the first match.
constexpr std::array<InstallRow, 4> installRows = {{
    {MSFS2020, STEAM, "Microsoft Flight Simulator", &S::STEAMdetected, &S::STEAMdetected_u,
     &S::STEAMdetected_u_l, &S::steampath, &S::steampath_UserCfg},
    {MSFS2020, MICROSOFT_STORE, "Microsoft.FlightSimulator_8wekyb3d8bbwe", &S::WSdetected,
     &S::WSdetected_u, &S::WSdetected_u_l, &S::MSpath, &S::MSpath_UserCfg},
    {MSFS2024, STEAM, "Microsoft Flight Simulator 2024", &S::STEAMdetected2024,
     &S::STEAMdetected2024_u, &S::STEAMdetected2024_u_l, &S::steampath2024,
     &S::steampath_UserCfg2024},
    {MSFS2024, MICROSOFT_STORE, "Microsoft.Limitless_8wekyb3d8bbwe", &S::WSdetected2024,
     &S::WSdetected2024_u, &S::WSdetected2024_u_l, &S::MSpath2024, &S::MSpath_UserCfg2024},
}};

// Indexed by the edition number, as the halves in detectInstalls are, so MSFS2020 has to be 0 and
// MSFS2024 has to be 1.
constexpr std::array<int S::*, 2> summaryOf = {&S::MSFSversiondetected,
                                               &S::MSFSversiondetected2024};

const InstallRow& installRow(int appdata_type, int MSFSversion) {
    for (const InstallRow& r : installRows) {
        if (r.appdata_type == appdata_type && r.MSFSversion == MSFSversion) return r;
    }
    return installRows[0]; // unreachable for the values above
}

// A flag of 1 comes from readKnownFolders. The path texts may not be used without it, since a
// failed lookup leaves them unchanged.
bool folderObtained(const S& s, const InstallRow& r) {
    const EditionFolders& f = editionFolders(s, r.MSFSversion);
    return (r.appdata_type == STEAM ? f.appdata : f.localappdata) == 1;
}

fs::path parentFolder(const S& s, const InstallRow& r) {
    const EditionFolders& f = editionFolders(s, r.MSFSversion);
    return r.appdata_type == STEAM ? fs::path(f.appdatapath)
                                   : fs::path(f.localdatapath) / "Packages";
}

// An empty prefix means that paths in UserCfg.opt are used untranslated.
const std::string& prefixOf(const S& s, const InstallRow& r) {
    const EditionFolders& f = editionFolders(s, r.MSFSversion);
    return r.appdata_type == STEAM ? f.appdataprefix : f.localdataprefix;
}

fs::path userCfgFolder(const S& s, const InstallRow& r) {
    const fs::path data = parentFolder(s, r) / r.entry;
    return r.appdata_type == STEAM ? data : data / "LocalCache";
}

// The quoted values of the last "InstalledPackagesPath" lines: of any line with one, and
// of a line whose value can be a path (isPathText).
struct PackagesLines {
    // A later line replaces an earlier one, and both stay empty if no line has a quoted value.
    std::optional<std::string> last, lastPathText;
};

// A UserCfg.opt is a few kilobytes of short lines; its longest is the packages path, which
// Windows bounds at 32,767 characters.
constexpr std::size_t userCfgBytes = 1 << 20;
constexpr std::size_t userCfgLineMax = 64 * 1024;

PackagesLines installedPackagesPaths(const fs::path& userCfg) {
    constexpr std::string_view key = "InstalledPackagesPath";
    PlainFileIn in(userCfg, userCfgBytes);
    PackagesLines lines;
    std::string line;
    // A line too long to be one of the simulator's is passed over; the others still count.
    while (in.nextLineWithin(line, userCfgLineMax)) {
        // The key has to start the line, so an indented line is not counted.
        if (!line.starts_with(key)) continue;
        const auto first = line.find('"');
        const auto last = line.rfind('"');
        // Passes over lines with no quote, a single quote or an empty value "", so an earlier good
        // line still stands.
        if (first == std::string::npos || last == first || last == first + 1) continue;
        // In InstalledPackagesPath "D:\MSFS" the quotes are at 22 and 30, so 30 - 22 - 1 = 7
        // characters are taken from 23: D:\MSFS.
        std::string text = line.substr(first + 1, last - first - 1);
        // The copy has to come before the move below, which leaves `text` without a dependable
        // value.
        if (isPathText(text)) lines.lastPathText = text;
        lines.last = std::move(text);
    }
    return lines;
}

// The Community folder of the packages folder a UserCfg.opt names.  Outside a prefix the
// text is taken as it stands (a line that cannot be a path is passed over); inside one, the
// last line's Windows path is translated into the prefix, and one that cannot be names no
// folder.
std::optional<std::string> communityOfUserCfg(const fs::path& userCfg, const std::string& prefix) {
    const PackagesLines lines = installedPackagesPaths(userCfg);
    if (prefix.empty()) {
        if (!lines.lastPathText) return std::nullopt;
        return (fs::path(*lines.lastPathText) / "Community").string();
    }
    if (!lines.last) return std::nullopt;
    // "Community" is joined on with a backslash before the translation, so the whole Windows path
    // is translated at once.
    const auto folder = windowsPathInPrefix(prefix, *lines.last + "\\Community");
    // A failed translation still returns a text, unlike a missing line. The line therefore counts
    // as accepted, and the not-found text replaces the standard folder.
    return folder ? folder->string() : std::string(communityNotFoundText);
}

std::string userCfgLookup(S& s, const InstallRow& r) {
    // Depends on searchMSFSversion having run for the same install, since that is what sets the
    // flag.
    if (!(s.*r.detected)) return "0";
    const fs::path folder = userCfgFolder(s, r);
    if (!folderHolds(folder, "UserCfg.opt")) return "0";
    // Set before the content is read, so a UserCfg.opt without a usable line remains
    // distinguishable from a missing one.
    s.*r.userCfg = true;
    auto community = communityOfUserCfg(folder / "UserCfg.opt", prefixOf(s, r));
    if (!community) return "0";
    s.*r.userCfgLine = true;
    return std::move(*community);
}

EditionHalf displayEdition(S& s, int MSFSversion) {
    const InstallRow& steam = installRow(STEAM, MSFSversion);
    const InstallRow& ms = installRow(MICROSOFT_STORE, MSFSversion);
    const bool steamFound = s.*steam.detected || s.*steam.userCfgLine;
    const bool msFound = s.*ms.detected || s.*ms.userCfgLine;
    // 0 means both stores, 1 Microsoft Store, 2 Steam and 3 neither. Steam alone takes the first
    // branch with `msFound` false and gives 2.
    const int summary = steamFound ? (msFound ? 0 : 2) : (msFound ? 1 : 3);
    s.*summaryOf[MSFSversion] = summary;
    if (summary != 3) {
        // The packages folder can be moved away from its standard place, so the folder named in
        // UserCfg.opt takes precedence.
        if (s.*steam.userCfgLine) s.*steam.path = s.*steam.userCfgPath;
        if (s.*ms.userCfgLine) s.*ms.path = s.*ms.userCfgPath;
    }
    return editionHalf(summary, s.*steam.path, s.*ms.path, MSFSversion == MSFS2020);
}

} // namespace

InstallerState& installerState() {
    // Built on the first call and then shared by reference; the language makes the construction
    // happen once, but later access is not locked.
    static InstallerState state;
    return state;
}

void readKnownFolders(InstallerState& s) {
    const auto keep = [](const std::optional<SimDataFolder>& d, std::string& path,
                         std::string& copy, int& obtained, std::string& prefix) {
        // Without a folder the flag becomes 0 and the old texts stay, so the flag has to be tested
        // before the paths are used.
        obtained = d ? 1 : 0;
        if (!d) return;
        path = d->folder.string();
        copy = path;
        prefix = d->prefix.string();
    };
    for (int v : {MSFS2020, MSFS2024}) {
        EditionFolders& f = editionFolders(s, v);
        const SimDataFolders found = simDataFolders(v);
        keep(found.roaming, f.appdatapath, f.roaminga, f.appdata, f.appdataprefix);
        keep(found.local, f.localdatapath, f.locala, f.localappdata, f.localdataprefix);
    }
}

std::string searchMSFSversion(InstallerState& s, int appdata_type, int MSFSversion) {
    const InstallRow& r = installRow(appdata_type, MSFSversion);
    // The whole name is compared, so "Microsoft Flight Simulator 2024" does not pass for the 2020
    // Steam install. Whether the Community folder itself exists is not tested.
    if (folderHolds(parentFolder(s, r), r.entry)) {
        s.*r.detected = true;
        fs::path community = parentFolder(s, r) / r.entry;
        // A 2020 Store install gives
        // Packages/Microsoft.FlightSimulator_8wekyb3d8bbwe/LocalCache/Packages/Community below the
        // local folder; a Steam install has no LocalCache step.
        if (appdata_type == MICROSOFT_STORE) community /= "LocalCache";
        return (community / "Packages" / "Community").string();
    }
    return "0";
}

std::string searchMSFSversion_u(InstallerState& s, int appdata_type) {
    return userCfgLookup(s, installRow(appdata_type, MSFS2020));
}

std::string searchMSFSversion2024_u(InstallerState& s, int appdata_type) {
    return userCfgLookup(s, installRow(appdata_type, MSFS2024));
}

bool installDetected(const InstallerState& s, int appdata_type, int MSFSversion) {
    return s.*installRow(appdata_type, MSFSversion).detected;
}

// Refers into `s`, so it lives as long as the state and changes with the next detection. It may
// hold "0" or the not-found text instead of a path.
const std::string& installFolder(const InstallerState& s, int appdata_type, int MSFSversion) {
    return s.*installRow(appdata_type, MSFSversion).path;
}

EditionHalf DisplayVersionDetected(InstallerState& s) {
    return displayEdition(s, MSFS2020);
}

EditionHalf DisplayVersion2024Detected(InstallerState& s) {
    return displayEdition(s, MSFS2024);
}

EditionHalf editionHalf(int summary, const std::string& steamFolder, const std::string& msFolder,
                        bool withCaution) {
    EditionHalf half;
    // `summary` is used as an index unchecked, so callers have to keep to the values
    // displayEdition produces, 0 to 3.
    half.detection = detectionTexts[static_cast<std::size_t>(summary)];
    if (withCaution) half.caution = std::string(cautionText);
    switch (summary) {
    // With both stores found, the Microsoft Store folder is the one preselected.
    case 0:
    case 1:
        half.msChecked = true;
        half.folder = msFolder;
        break;
    case 2:
        half.steamChecked = true;
        half.folder = steamFolder;
        break;
    default:
        half.msChecked = false;
        half.steamChecked = false;
        half.folder = communityNotFoundText;
        break;
    }
    return half;
}

std::array<EditionHalf, 2> detectInstalls(InstallerState& s) {
    for (const InstallRow& r : installRows) {
        // A skipped row keeps the path texts it had before.
        if (!folderObtained(s, r)) continue;
        // Has to precede the UserCfg search, which returns "0" until this call has set the
        // detected flag.
        s.*r.path = searchMSFSversion(s, r.appdata_type, r.MSFSversion);
        s.*r.userCfgPath = r.MSFSversion == MSFS2020 ? searchMSFSversion_u(s, r.appdata_type)
                                                     : searchMSFSversion2024_u(s, r.appdata_type);
    }
    // Done after the loop because each summary needs the results of both stores.
    std::array<EditionHalf, 2> halves = {DisplayVersionDetected(s), DisplayVersion2024Detected(s)};
    for (int v : {MSFS2020, MSFS2024}) {
        const EditionFolders& f = editionFolders(s, v);
        const bool bothFolders = f.appdata == 1 && f.localappdata == 1;
        const bool any =
            s.*installRow(STEAM, v).detected || s.*installRow(MICROSOFT_STORE, v).detected;
        // With one known folder missing and nothing detected, the texts blame the missing folder.
        // With both obtained, the neither-found texts of summary 3 stay, and an install found
        // through a single folder keeps its result.
        if (!any && !bothFolders) {
            halves[static_cast<std::size_t>(v)].detection = appdataNotFoundText;
            halves[static_cast<std::size_t>(v)].folder = communityNotFoundText;
        }
    }
    return halves;
}

} // namespace sky
