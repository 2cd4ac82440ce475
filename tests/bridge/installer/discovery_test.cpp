// Discovery of the simulator installs over temporary application-data trees.
#include "bridge/installer/discovery.h"
#include "installer_fixture.h"
#include "tests/support/hostile_files.h"

#include <sys/stat.h>

namespace sky::test {
namespace {

// The Steam names are looked up below the roaming folder and the store names below the local one.
// They must stay above the table of cases, which copies them while the globals are set up in order
// of definition.
const std::string steam20 = "Microsoft Flight Simulator";
const std::string steam24 = "Microsoft Flight Simulator 2024";
const std::string ms20 = "Packages/Microsoft.FlightSimulator_8wekyb3d8bbwe";
const std::string ms24 = "Packages/Microsoft.Limitless_8wekyb3d8bbwe";

struct Half {
    // 0 when both stores are found, 1 for the Windows Store alone, 2 for Steam alone and 3 for
    // neither.
    int summary;
    std::string detection;
    // No value is a result of its own, different from false: a Steam-only install expects nothing
    // for the store, while an edition that isn't found expects false for both.
    std::optional<bool> msChecked, steamChecked;
    std::string folder; // {R}, {L}: the roaming and local folders
};

// Shared by the cases in which the folders could be read but hold no install of that edition.
const Half none = {3, "The MSFS community folder can't be found.", false, false,
                   std::string(communityNotFoundText)};

// One simulated machine and what detection should report for it. The directories are created even
// when a folder is marked as not obtained, so such a case shows that an existing install is not
// found without its base folder.
struct Case {
    std::string name;
    std::vector<std::string> roamingDirs, localDirs;
    std::vector<std::pair<std::string, std::string>> files; // {R}/{L}-relative path, content
    bool roamingObtained, localObtained;
    Half h20, h24;
};

// The test library finds this overload through the type's namespace and prints the case name on a
// failure instead of the object's bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Fills in the temporary folders, which aren't known while the table is built: "{R}/Microsoft
// Flight Simulator" becomes that folder below roaming. Text without a placeholder, such as
// "D:\MSFS/Community", comes back unchanged.
std::string expand(std::string s, const fs::path& r, const fs::path& l) {
    for (auto [key, value] : {std::pair{"{R}", r.string()}, std::pair{"{L}", l.string()}}) {
        // Each search starts again from the beginning, so the loop ends only if the inserted path
        // doesn't contain the placeholder itself.
        for (auto pos = s.find(key); pos != std::string::npos; pos = s.find(key)) {
            // Both placeholders are three characters long; one of another length would need this
            // count changed.
            s.replace(pos, 3, value);
        }
    }
    return s;
}

// The rows fix the choices detection makes. With both stores present the Windows Store folder is
// the one offered. In UserCfg.opt the key must start the line and its value must be quoted; the
// last line that meets this wins, so a broken line after "E:\Two" leaves "E:\Two" in force. A
// missing base folder changes the message of an edition only if its other store isn't found
// either.
const std::vector<Case> cases = {
    {"steam 2020 only",
     {steam20},
     {},
     {},
     true,
     true,
     {2, "Steam Version is detected.", std::nullopt, true,
      "{R}/Microsoft Flight Simulator/Packages/Community"},
     none},
    {"both 2024 stores",
     {steam24},
     {ms24},
     {},
     true,
     true,
     none,
     {0, "Steam and Windows Store are detected.", true, std::nullopt,
      "{L}/Packages/Microsoft.Limitless_8wekyb3d8bbwe/LocalCache/Packages/Community"}},
    {"microsoft store 2020 only",
     {},
     {ms20},
     {},
     true,
     true,
     {1, "Windows Store Version is detected.", true, std::nullopt,
      "{L}/Packages/Microsoft.FlightSimulator_8wekyb3d8bbwe/LocalCache/Packages/Community"},
     none},
    {"usercfg moves the steam 2020 packages",
     {steam20},
     {},
     {{"{R}/Microsoft Flight Simulator/UserCfg.opt",
       "Graphics\r\nInstalledPackagesPath \"D:\\MSFS\"\r\n"}},
     true,
     true,
     {2, "Steam Version is detected.", std::nullopt, true, "D:\\MSFS/Community"},
     none},
    {"the last usercfg line counts",
     {steam20},
     {},
     {{"{R}/Microsoft Flight Simulator/UserCfg.opt",
       "InstalledPackagesPath \"D:\\One\"\nInstalledPackagesPath \"E:\\Two\"\n"}},
     true,
     true,
     {2, "Steam Version is detected.", std::nullopt, true, "E:\\Two/Community"},
     none},
    {"a usercfg line without a quoted value is passed over",
     {steam20},
     {},
     {{"{R}/Microsoft Flight Simulator/UserCfg.opt",
       "InstalledPackagesPath \"E:\\Two\"\nInstalledPackagesPath "
       "\"broken\nInstalledPackagesPath\n"}},
     true,
     true,
     {2, "Steam Version is detected.", std::nullopt, true, "E:\\Two/Community"},
     none},
    {"a usercfg without the line keeps the default",
     {steam20},
     {},
     {{"{R}/Microsoft Flight Simulator/UserCfg.opt", "  InstalledPackagesPath \"X:\\No\"\n"}},
     true,
     true,
     {2, "Steam Version is detected.", std::nullopt, true,
      "{R}/Microsoft Flight Simulator/Packages/Community"},
     none},
    {"usercfg of a microsoft store 2024 install",
     {},
     {ms24},
     {{"{L}/" + ms24 + "/LocalCache/UserCfg.opt", "InstalledPackagesPath \"/srv/msfs24\"\n"}},
     true,
     true,
     none,
     {1, "Windows Store Version is detected.", true, std::nullopt, "/srv/msfs24/Community"}},
    {"a usercfg file of another letter case is not read",
     {steam20},
     {},
     {{"{R}/Microsoft Flight Simulator/usercfg.opt", "InstalledPackagesPath \"D:\\MSFS\"\n"}},
     true,
     true,
     {2, "Steam Version is detected.", std::nullopt, true,
      "{R}/Microsoft Flight Simulator/Packages/Community"},
     none},
    {"a folder name of another letter case is not an install",
     {"microsoft flight simulator"},
     {"Packages/microsoft.limitless_8wekyb3d8bbwe"},
     {},
     true,
     true,
     none,
     none},
    {"nothing installed", {}, {}, {}, true, true, none, none},
    {"no roaming folder and nothing installed",
     {},
     {},
     {},
     false,
     true,
     {3, std::string(appdataNotFoundText), false, false, std::string(communityNotFoundText)},
     {3, std::string(appdataNotFoundText), false, false, std::string(communityNotFoundText)}},
    {"no roaming folder, a microsoft store 2024 install",
     {},
     {ms24},
     {},
     false,
     true,
     {3, std::string(appdataNotFoundText), false, false, std::string(communityNotFoundText)},
     {1, "Windows Store Version is detected.", true, std::nullopt,
      "{L}/Packages/Microsoft.Limitless_8wekyb3d8bbwe/LocalCache/Packages/Community"}},
    {"no local folder: the store lookups are skipped",
     {steam24},
     {ms24},
     {},
     true,
     false,
     {3, std::string(appdataNotFoundText), false, false, std::string(communityNotFoundText)},
     {2, "Steam Version is detected.", std::nullopt, true,
      "{R}/Microsoft Flight Simulator 2024/Packages/Community"}},
};

class DiscoveryTest : public InstallerTest, public ::testing::WithParamInterface<Case> {};

// Builds the tree, takes away the folders the case declares missing, runs the detection and
// compares both halves as well as the summaries kept in the state.
TEST_P(DiscoveryTest, FillsBothHalves) {
    const Case& c = GetParam();
    for (const auto& d : c.roamingDirs) fs::create_directories(roaming / d);
    for (const auto& d : c.localDirs) fs::create_directories(local / d);
    for (const auto& [path, content] : c.files) writeFile(expand(path, roaming, local), content);
    // A folder that is not obtained: its variable and every fallback unset.
    if (!c.roamingObtained) {
        for (const char* v : {"APPDATA", "XDG_CONFIG_HOME", "HOME"}) env.set(v, std::nullopt);
    }
    if (!c.localObtained) {
        // HOME is a fallback for both folders, so unsetting it here affects the roaming one too;
        // that one then has to come from a variable of its own.
        for (const char* v : {"LOCALAPPDATA", "XDG_DATA_HOME", "HOME"}) env.set(v, std::nullopt);
    }

    InstallerState s;
    // Has to run before the detection, which works from the folders stored in the state. Both
    // editions must receive the same result.
    readKnownFolders(s);
    for (const EditionFolders& f : s.folders) {
        EXPECT_EQ(f.appdata, c.roamingObtained ? 1 : 0);
        EXPECT_EQ(f.localappdata, c.localObtained ? 1 : 0);
    }
    const auto halves = detectInstalls(s);

    const std::array<const Half*, 2> want = {&c.h20, &c.h24};
    // Index 0 is the 2020 edition and index 1 the 2024 one, in the expectations as in the result.
    // The trace names the half when a comparison fails.
    for (std::size_t v = 0; v < 2; ++v) {
        SCOPED_TRACE(v == 0 ? "2020 half" : "2024 half");
        EXPECT_EQ(halves[v].detection, want[v]->detection);
        EXPECT_EQ(halves[v].msChecked, want[v]->msChecked);
        EXPECT_EQ(halves[v].steamChecked, want[v]->steamChecked);
        EXPECT_EQ(halves[v].folder, expand(want[v]->folder, roaming, local));
    }
    // The caution belongs to the 2020 half whatever is installed, and the 2024 half never carries
    // one in these cases.
    EXPECT_EQ(halves[0].caution, std::optional<std::string>(cautionText));
    EXPECT_EQ(halves[1].caution, std::nullopt);
    EXPECT_EQ(s.MSFSversiondetected, c.h20.summary);
    EXPECT_EQ(s.MSFSversiondetected2024, c.h24.summary);
}

// Test names may hold letters, digits and underscores, so "steam 2020 only" becomes
// "steam_2020_only". Case names have to stay distinct after this replacement.
INSTANTIATE_TEST_SUITE_P(Installs, DiscoveryTest, ::testing::ValuesIn(cases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n) {
        // The cast is needed because isalnum is undefined for a negative char.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return n;
});

// Follows the UserCfg result into the state: it is kept in steampath_UserCfg and also takes the
// place of the default in steampath, which is what later steps would read.
TEST_F(InstallerTest, UserCfgFolderReplacesTheDefaultInTheState) {
    fs::create_directories(roaming / steam20);
    writeFile(roaming / steam20 / "UserCfg.opt", "InstalledPackagesPath \"/games/msfs\"\n");
    InstallerState s;
    readKnownFolders(s);
    detectInstalls(s);
    EXPECT_TRUE(s.STEAMdetected);
    EXPECT_TRUE(s.STEAMdetected_u);
    EXPECT_TRUE(s.STEAMdetected_u_l);
    EXPECT_FALSE(s.WSdetected);
    EXPECT_EQ(s.steampath_UserCfg, "/games/msfs/Community");
    EXPECT_EQ(s.steampath, "/games/msfs/Community");
    // "0" marks a path that wasn't found; it is not an empty string.
    EXPECT_EQ(s.MSpath, "0");
    for (const EditionFolders& f : s.folders) {
        EXPECT_EQ(f.roaminga, roaming.string());
        EXPECT_EQ(f.locala, local.string());
    }
}

// The folder and its file exist from the start, so the order of the calls alone changes the
// answer. The UserCfg lookup gives "0" until searchMSFSversion has found the install, and the
// configured folder afterwards.
TEST_F(InstallerTest, UserCfgLookupNeedsTheInstallFirst) {
    writeFile(roaming / steam20 / "UserCfg.opt", "InstalledPackagesPath \"/games/msfs\"\n");
    InstallerState s;
    readKnownFolders(s);
    EXPECT_EQ(searchMSFSversion_u(s, STEAM), "0");
    EXPECT_FALSE(s.STEAMdetected_u);
    EXPECT_EQ(searchMSFSversion(s, STEAM, MSFS2020),
              (roaming / steam20 / "Packages" / "Community").string());
    EXPECT_EQ(searchMSFSversion_u(s, STEAM), "/games/msfs/Community");
}

// Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
// plain open would hang the test. The install must still be found, with its default folder.
TEST_F(InstallerTest, UserCfgThatIsAFifoHoldsNoFolderAndNeverWaits) {
    fs::create_directories(roaming / steam20);
    ASSERT_EQ(mkfifo((roaming / steam20 / "UserCfg.opt").c_str(), 0600), 0);
    InstallerState s;
    readKnownFolders(s);
    detectInstalls(s);
    EXPECT_TRUE(s.STEAMdetected);
    EXPECT_FALSE(s.STEAMdetected_u_l);
    EXPECT_EQ(s.steampath, (roaming / steam20 / "Packages" / "Community").string());
}

// The Community folder the Steam 2020 install's UserCfg.opt leads to, as detection finds it.
std::string steamFolderFound() {
    // A new state for each call, so that a path found in an earlier round can't pass for the
    // result of this one.
    InstallerState s;
    readKnownFolders(s);
    detectInstalls(s);
    return s.steampath;
}

TEST_F(InstallerTest, AHostileUserCfgPassesOverTheLineItCannotHold) {
    fs::create_directories(roaming / steam20);
    const fs::path userCfg = roaming / steam20 / "UserCfg.opt";
    // A valid first line whose folder differs from the default, so the result shows whether the
    // file was read at all.
    const std::string packages = "InstalledPackagesPath \"/games/msfs\"\n";
    const std::string defaultFolder = (roaming / steam20 / "Packages" / "Community").string();
    const struct {
        Hostile kind;
        std::string folder;
    } cases[] = {
        {Hostile::EndlessLine, "/games/msfs/Community"}, // the line before it still counts
        {Hostile::ClaimsSizeZero, "/games/msfs/Community"},
        {Hostile::Fifo, defaultFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hostileName(c.kind));
        // Under the rule that the last line wins, reading the final line given here would produce
        // "/past/the/cap/Community". The expected folders show that it doesn't count.
        const auto hostile =
            makeHostile(c.kind, userCfg, packages, "InstalledPackagesPath \"/past/the/cap\"\n");
        EXPECT_EQ(steamFolderFound(), c.folder);
    }
    // An over-long line between two others, its key and all: the others still count.
    fs::remove(userCfg);
    // The middle line has a valid key but is far too long to hold. Skipping it must not end the
    // reading, since the short line behind it has to win.
    writeFile(userCfg, packages + "InstalledPackagesPath \"/" + std::string(100000, 'x') +
                           "\"\nInstalledPackagesPath \"/games/last\"\n");
    EXPECT_EQ(steamFolderFound(), "/games/last/Community");
    // With the over-long line last, the result falls back to the earlier line and not to the
    // default folder.
    writeFile(userCfg, packages + "InstalledPackagesPath \"/" + std::string(100000, 'x') + "\"\n");
    EXPECT_EQ(steamFolderFound(), "/games/msfs/Community");
}

// The path changes between a plain file and a FIFO while lookups run, so a check made before
// opening may no longer hold at the open.
TEST_F(InstallerTest, AUserCfgSwitchingToAFifoNeverHoldsTheWindow) {
    fs::create_directories(roaming / steam20);
    SwappingFifo swap(roaming / steam20 / "UserCfg.opt", "InstalledPackagesPath \"/plain\"\n",
                      "InstalledPackagesPath \"/fifo\"\n");
    readWhileSwapping(swap, 200, [] {
        const std::string folder = steamFolderFound();
        // The FIFO's text must never be taken as a folder. A lookup that meets the FIFO may end
        // with another folder, which is why the plain one isn't demanded in each round.
        EXPECT_NE(folder, "/fifo/Community");
        // Reports whether this lookup got the plain file's folder.
        return folder == "/plain/Community";
    });
}

} // namespace
} // namespace sky::test
