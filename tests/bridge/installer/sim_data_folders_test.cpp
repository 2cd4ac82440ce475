// Where each edition's installs are looked for: APPDATA / LOCALAPPDATA, the prefix
// WINEPREFIX names, the edition's Steam prefix, the desktop's folders; and what a UserCfg.opt
// inside a prefix makes of its Windows path.
#include "bridge/installer/discovery.h"
#include "bridge/installer/sim_data_folders.h"
#include "installer_fixture.h"
#include "platform/known_folders.h"
#include "tests/support/fake_steam.h"

namespace sky::test {
namespace {

// Sets up both kinds of prefix at once: a Steam prefix for each edition, kept in different
// libraries so that one can be removed without the other, and a separate Wine prefix that takes
// effect only when a test sets WINEPREFIX.
class SimFoldersTest : public InstallerTest {
  protected:
    void SetUp() override {
        InstallerTest::SetUp();
        steam.emplace(root);
        pfx20 = FakeSteam::addPrefix(steam->defaultLibrary, FakeSteam::app2020);
        pfx24 = FakeSteam::addPrefix(steam->secondLibrary, FakeSteam::app2024);
        wine = root / "wine";
        // Several users, so the prefix alone does not settle whose AppData is meant; USER does.
        // Only Roaming is created, yet the cases expect Local beside it as well.
        for (const char* user : {"Public", "pilot", "other"}) {
            fs::create_directories(wine / "drive_c/users" / user / "AppData/Roaming");
        }
        env.set("USER", "pilot");
    }

    // Fills in the paths known only at run time, so that the case table can be written with short
    // keys: "{W}/drive_c" becomes the wine folder followed by "/drive_c". Each search starts again
    // from the front until the key is gone, so a value must not contain its own key.
    std::string expand(std::string s) const {
        const std::pair<const char*, fs::path> keys[] = {{"{H}", steam->home}, {"{R}", roaming},
                                                         {"{L}", local},       {"{W}", wine},
                                                         {"{P20}", pfx20},     {"{P24}", pfx24}};
        for (const auto& [key, value] : keys) {
            for (auto pos = s.find(key); pos != std::string::npos; pos = s.find(key)) {
                s.replace(pos, std::string_view(key).size(), value.string());
            }
        }
        return s;
    }

    std::optional<FakeSteam> steam;
    fs::path pfx20, pfx24, wine;
};

// Begins with a slash because it is joined as text directly behind a prefix key, as in "{P20}" +
// steamUser + "Roaming".
const std::string steamUser = "/drive_c/users/steamuser/AppData/";

TEST_F(SimFoldersTest, FirstOfTheEnvironmentThePrefixSteamTheDesktop) {
    struct Folder {
        // An empty prefix with a folder given means that the folder was obtained, but not from
        // inside a prefix.
        std::string folder, prefix; // empty folder: not obtained
    };
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> env;
        bool secondPrefix24; // a 2024 prefix in a library listed after the one that has it
        // Indexed by the edition's value, 2020 first.
        std::array<Folder, 2> roaming, local;
    };
    // The roaming and the local folder are settled separately: APPDATA decides one, LOCALAPPDATA
    // the other, and whichever is unset goes on to WINEPREFIX and then to Steam. A WINEPREFIX that
    // is set but unusable, being relative or having no matching user, ends the search with
    // nothing, although both Steam prefixes are there.
    const std::vector<Case> cases = {
        {"APPDATA and LOCALAPPDATA alone",
         {{"APPDATA", "{R}"}, {"LOCALAPPDATA", "{L}"}, {"WINEPREFIX", "{W}"}},
         false,
         {{{"{R}", ""}, {"{R}", ""}}},
         {{{"{L}", ""}, {"{L}", ""}}}},
        {"APPDATA, and the local folder from WINEPREFIX",
         {{"APPDATA", "{R}"}, {"WINEPREFIX", "{W}"}},
         false,
         {{{"{R}", ""}, {"{R}", ""}}},
         {{{"{W}/drive_c/users/pilot/AppData/Local", "{W}"},
           {"{W}/drive_c/users/pilot/AppData/Local", "{W}"}}}},
        {"WINEPREFIX alone, its user named after the account",
         {{"WINEPREFIX", "{W}"}},
         false,
         {{{"{W}/drive_c/users/pilot/AppData/Roaming", "{W}"},
           {"{W}/drive_c/users/pilot/AppData/Roaming", "{W}"}}},
         {{{"{W}/drive_c/users/pilot/AppData/Local", "{W}"},
           {"{W}/drive_c/users/pilot/AppData/Local", "{W}"}}}},
        {"WINEPREFIX whose user cannot be told",
         {{"WINEPREFIX", "{W}"}, {"USER", "stranger"}},
         false,
         {{{"", ""}, {"", ""}}},
         {{{"", ""}, {"", ""}}}},
        {"WINEPREFIX that is not absolute",
         {{"WINEPREFIX", "wine"}},
         false,
         {{{"", ""}, {"", ""}}},
         {{{"", ""}, {"", ""}}}},
        {"each edition in its own Steam prefix; the first library in the list wins",
         {},
         true,
         {{{"{P20}" + steamUser + "Roaming", "{P20}"}, {"{P24}" + steamUser + "Roaming", "{P24}"}}},
         {{{"{P20}" + steamUser + "Local", "{P20}"}, {"{P24}" + steamUser + "Local", "{P24}"}}}},
        {"LOCALAPPDATA, and the roaming folders from Steam",
         {{"LOCALAPPDATA", "{L}"}},
         false,
         {{{"{P20}" + steamUser + "Roaming", "{P20}"}, {"{P24}" + steamUser + "Roaming", "{P24}"}}},
         {{{"{L}", ""}, {"{L}", ""}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one row, so its variables are gone before the next; the Steam rows rely on no
        // WINEPREFIX being left from the rows above.
        ScopedEnv caseEnv;
        for (const auto& [name, value] : c.env) caseEnv.set(name, expand(value));
        const fs::path later = root / "later";
        if (c.secondPrefix24) {
            FakeSteam::addPrefix(later, FakeSteam::app2024);
            // The new library goes last, so the 2024 prefix in the second library must still be
            // the one found. The list stays like this for the last row, whose result it does not
            // change.
            steam->writeList({steam->defaultLibrary, steam->secondLibrary, later});
        }
        for (int v : {MSFS2020, MSFS2024}) {
            SCOPED_TRACE(v == MSFS2020 ? "2020" : "2024");
            const SimDataFolders got = simDataFolders(v);
            const auto check = [&](const std::optional<SimDataFolder>& f, const Folder& want) {
                if (want.folder.empty()) {
                    EXPECT_EQ(f.has_value(), false);
                    return;
                }
                // A failed ASSERT leaves only this lambda, so the other folder and the other
                // edition are still checked.
                ASSERT_TRUE(f.has_value());
                EXPECT_EQ(f->folder, expand(want.folder));
                EXPECT_EQ(f->prefix, expand(want.prefix));
            };
            check(got.roaming, c.roaming[static_cast<std::size_t>(v)]);
            check(got.local, c.local[static_cast<std::size_t>(v)]);
        }
    }
}

TEST_F(SimFoldersTest, AnEditionWithoutAPrefixKeepsTheDesktopFolders) {
    // Takes the 2024 prefix away with its library; the 2020 prefix is in the default library and
    // stays.
    fs::remove_all(steam->secondLibrary);
    const SimDataFolders f24 = simDataFolders(MSFS2024);
    ASSERT_TRUE(f24.roaming && f24.local);
    EXPECT_EQ(f24.roaming->folder, steam->home / ".config");
    EXPECT_EQ(f24.local->folder, steam->home / ".local/share");
    EXPECT_TRUE(f24.roaming->prefix.empty());
    // Moves only the edition that fell back to the desktop's folders; 2020 still gets its roaming
    // folder from its prefix.
    env.set("XDG_CONFIG_HOME", (root / "xdg").string());
    EXPECT_EQ(simDataFolders(MSFS2024).roaming->folder, root / "xdg");
    EXPECT_EQ(simDataFolders(MSFS2020).roaming->folder, FakeSteam::roaming(pfx20));
}

TEST_F(SimFoldersTest, TheBridgesOwnSettingsFolderStaysPut) {
    // The simulator's folders move into its prefix; the bridge's roaming folder does not.
    env.set("WINEPREFIX", wine.string());
    // Each pair of checks asks both functions in the same environment: simDataFolders follows the
    // prefix, knownFolderPath does not.
    EXPECT_EQ(simDataFolders(MSFS2020).roaming->prefix, wine);
    EXPECT_EQ(knownFolderPath(KnownFolder::RoamingAppData), steam->home / ".config");
    // No value removes the variable, and the simulator's folder goes back to the Steam prefix.
    env.set("WINEPREFIX", std::nullopt);
    EXPECT_EQ(simDataFolders(MSFS2020).roaming->prefix, pfx20);
    EXPECT_EQ(knownFolderPath(KnownFolder::RoamingAppData), steam->home / ".config");
    EXPECT_EQ(knownFolderPath(KnownFolder::LocalAppData), steam->home / ".local/share");
    // APPDATA is the variable that does move the bridge's folder.
    env.set("APPDATA", roaming.string());
    EXPECT_EQ(knownFolderPath(KnownFolder::RoamingAppData), roaming);
}

// The Steam 2020 install in its prefix, with a UserCfg.opt holding the given lines.
class PrefixUserCfgTest : public SimFoldersTest {
  protected:
    // Writes the file first, then runs discovery as the installer would: readKnownFolders has to
    // come before detectInstalls, which works from the state it filled. Element 0 is the 2020
    // half. Each call replaces the previous UserCfg.opt, so one test can go through many contents.
    std::string communityShown(const std::string& userCfg) {
        const fs::path data = FakeSteam::roaming(pfx20) / "Microsoft Flight Simulator";
        writeFile(data / "UserCfg.opt", userCfg);
        InstallerState s;
        readKnownFolders(s);
        return detectInstalls(s)[0].folder;
    }
};

TEST_F(PrefixUserCfgTest, WindowsPathsTranslatedOrNoFolder) {
    const fs::path packages = root / "Games" / "MSFS 2020";
    fs::create_directories(packages / "Community");
    const fs::path inPrefix = FakeSteam::roaming(pfx20) / "Microsoft Flight Simulator/Packages";
    fs::create_directories(inPrefix / "Community");
    // What is shown in place of a folder when the path leads to none.
    const std::string hint(communityNotFoundText);
    struct Case {
        std::string userCfg;
        std::string shown;
    };
    // C: leads to the prefix's drive_c, and z: to the root of the real file system. The z: row
    // asks for "games\msfs 2020" and finds "Games/MSFS 2020", so letter case and mixed separators
    // do not matter. Climbing with ".." steps, an unknown drive, a folder that does not exist and
    // a path without a drive letter all end in the hint.
    const std::vector<Case> cases = {
        {"InstalledPackagesPath \"C:\\Users\\steamuser\\AppData\\Roaming\\Microsoft Flight "
         "Simulator\\Packages\"\r\n",
         (inPrefix / "Community").string()},
        {"InstalledPackagesPath \"z:" + root.string() + "/games\\msfs 2020\"\r\n",
         (packages / "Community").string()},
        {"InstalledPackagesPath \"C:\\Users\\steamuser\\..\\..\\..\\..\\..\"\r\n", hint},
        {"InstalledPackagesPath \"Q:\\MSFS\"\r\n", hint},
        {"InstalledPackagesPath \"C:\\Nowhere\"\r\n", hint},
        {"InstalledPackagesPath \"/plain/posix\"\r\n", hint},
        // The last line counts, also when it cannot be a path.
        {"InstalledPackagesPath \"C:\\Users\"\nInstalledPackagesPath \"C:\\Users\\steam\tuser\"\n",
         hint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userCfg);
        EXPECT_EQ(communityShown(c.userCfg), c.shown);
    }
}

TEST_F(PrefixUserCfgTest, NotTranslatedOutsideAPrefix) {
    // Pointed at the prefix's folder by APPDATA, the path is taken as it stands, as before.
    env.set("APPDATA", FakeSteam::roaming(pfx20).string());
    fs::create_directories(FakeSteam::roaming(pfx20) / "Microsoft Flight Simulator");
    // Only "/Community" is added; the drive letter and the backslash stay.
    EXPECT_EQ(communityShown("InstalledPackagesPath \"D:\\MSFS\"\n"), "D:\\MSFS/Community");
}

TEST_F(PrefixUserCfgTest, DetectedInThePrefixAndBrowsingStartsThere) {
    // A different kind of install for each edition, one found through the roaming folder and one
    // through the local folder, so a mix-up of editions or folders would show in the texts.
    fs::create_directories(FakeSteam::roaming(pfx24) / "Microsoft Flight Simulator 2024");
    fs::create_directories(FakeSteam::local(pfx20) /
                           "Packages/Microsoft.FlightSimulator_8wekyb3d8bbwe");
    InstallerState s;
    readKnownFolders(s);
    const auto halves = detectInstalls(s);
    EXPECT_EQ(halves[0].detection, "Windows Store Version is detected.");
    EXPECT_EQ(halves[1].detection, "Steam Version is detected.");
    // No UserCfg.opt is written here, so the folder is the default place below the simulator's own
    // data folder.
    EXPECT_EQ(halves[1].folder,
              (FakeSteam::roaming(pfx24) / "Microsoft Flight Simulator 2024/Packages/Community")
                  .string());
    // The state keeps the prefix's AppData folders as plain text, each edition with its own.
    EXPECT_EQ(s.folders[MSFS2020].locala, FakeSteam::local(pfx20).string());
    EXPECT_EQ(s.folders[MSFS2024].roaminga, FakeSteam::roaming(pfx24).string());
}

} // namespace
} // namespace sky::test
