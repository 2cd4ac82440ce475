// A compatibility prefix on disk: the user's folder, its application-data folders, and
// Windows paths translated into it.
#include "bridge/installer/prefix_paths.h"
#include "installer_fixture.h"

namespace sky::test {
namespace {

// Builds small compatibility prefixes in the fixture's temporary tree and checks how they are
// read. Windows paths are resolved through the drive links and matched to the folder names on disk
// whatever their case, and a path that is malformed, ambiguous or names no folder gives no result.
// The user folder and its application-data folders are found by separate functions, tested on
// prefixes and folders of their own.
const std::string roamingPackages =
    "drive_c/users/steamuser/AppData/Roaming/Microsoft Flight Simulator/Packages";

// A prefix with the usual drive links (c: to drive_c, z: to the root), d: to a games folder
// outside it, e: to a folder that is gone, and a few folders to find.
class PrefixPathsTest : public InstallerTest {
  protected:
    void SetUp() override {
        // The base set-up must run first, because it creates the tree and sets root.
        InstallerTest::SetUp();
        prefix = root / "pfx";
        fs::create_directories(prefix / roamingPackages / "Community");
        fs::create_directories(prefix / "drive_c/users/Public");
        // Two folders whose names differ only in case: the exact spelling twin picks one, while
        // TWIN fits both equally and is refused.
        fs::create_directories(prefix / "drive_c/Twin");
        fs::create_directories(prefix / "drive_c/twin");
        // A file at the end of an otherwise good path, to show that only folders are accepted.
        writeFile(prefix / "drive_c/users/steamuser/AppData/Roaming/Microsoft Flight "
                           "Simulator/UserCfg.opt",
                  "");
        fs::create_directories(root / "games" / "MSFS" / "Community");
        fs::create_directories(root / "elsewhere");
        // A link inside the drive that leads out of the prefix. The expected result keeps the
        // link's own path instead of its target.
        fs::create_directory_symlink(root / "elsewhere", prefix / "drive_c/linked");
        fs::create_directories(prefix / "dosdevices");
        // A relative link is resolved from dosdevices, so this one reaches drive_c in the same
        // prefix.
        fs::create_directory_symlink("../drive_c", prefix / "dosdevices/c:");
        fs::create_directory_symlink("/", prefix / "dosdevices/z:");
        fs::create_directory_symlink(root / "games", prefix / "dosdevices/d:");
        // From dosdevices this leads to gone beside the prefix, which is not created. The link
        // exists but its target does not, unlike q:, which has no link at all.
        fs::create_directory_symlink("../../gone", prefix / "dosdevices/e:");
    }

    fs::path prefix;
};

// The root's own steps in upper case, as a Windows path on z: would write them.
std::string upperWindows(const fs::path& p) {
    std::string out;
    // relative_path drops the leading slash, so /tmp/a gives the steps tmp and a and the result
    // \TMP\A, ready to follow "Z:".
    for (const auto& step : p.relative_path()) {
        out += '\\';
        for (char c : step.string()) out += static_cast<char>(std::toupper(c));
    }
    return out;
}

TEST_F(PrefixPathsTest, WindowsPathsTranslated) {
    struct Case {
        std::string windows;
        std::optional<std::string> folder; // {P}: the prefix, {R}: the test's root; none
    };
    const std::vector<Case> cases = {
        {"C:\\Users\\steamuser\\AppData\\Roaming\\Microsoft Flight Simulator\\Packages",
         "{P}/" + roamingPackages},
        {"c:\\USERS\\SteamUser\\appdata\\ROAMING\\microsoft flight SIMULATOR\\packages\\COMMUNITY",
         "{P}/" + roamingPackages + "/Community"},
        {"C:/Users/steamuser", "{P}/drive_c/users/steamuser"},
        {"C:\\\\Users\\steamuser\\", "{P}/drive_c/users/steamuser"},
        {"C:", "{P}/drive_c"},
        {"C:\\", "{P}/drive_c"},
        {"Z:" + upperWindows(root) + "\\GAMES\\msfs", "{R}/games/MSFS"},
        {"d:\\msfs\\community", "{R}/games/MSFS/Community"},
        {"C:\\linked", "{P}/drive_c/linked"},
        {"C:\\twin", "{P}/drive_c/twin"},
        // Names no folder:
        {"C:\\TWIN", std::nullopt}, // two names that differ only in case
        {"Q:\\MSFS", std::nullopt}, // no such drive
        {"E:\\MSFS", std::nullopt}, // the drive's folder is gone
        {"C:\\Users\\steamuser\\..\\steamuser", std::nullopt},
        {"C:\\Users\\.\\steamuser", std::nullopt},
        {"C:\\Users\\steam\tuser", std::nullopt},
        {"C:\\Users\\steamuser\x7f", std::nullopt},
        {"C:\\Users\\nobody", std::nullopt},
        {"C:\\Users\\steamuser\\AppData\\Roaming\\Microsoft Flight Simulator\\UserCfg.opt",
         std::nullopt}, // a file
        {"C:Users", std::nullopt},
        {"\\\\server\\share", std::nullopt},
        {"\\Users", std::nullopt},
        {"Users\\steamuser", std::nullopt},
        {"1:\\Users", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        const auto got = windowsPathInPrefix(prefix, c.windows);
        if (!c.folder) {
            EXPECT_EQ(got, std::nullopt);
            continue;
        }
        std::string want = *c.folder;
        // Both marks are three characters long, so one replace serves either: with the prefix at
        // /t/pfx, {P}/drive_c becomes /t/pfx/drive_c. The result must carry the spelling on disk,
        // not that of the Windows path.
        want.replace(0, 3, (want.starts_with("{P}") ? prefix : root).string());
        EXPECT_EQ(got, std::optional<fs::path>(want));
    }
}

TEST_F(PrefixPathsTest, CDriveWithoutItsLinkIsDriveC) {
    // Removing the link leaves drive_c itself in place, and C: must still reach it.
    fs::remove(prefix / "dosdevices/c:");
    EXPECT_EQ(windowsPathInPrefix(prefix, "C:\\users"), prefix / "drive_c/users");
    fs::remove(prefix / "dosdevices/z:");
    EXPECT_EQ(windowsPathInPrefix(prefix, "Z:\\"), std::nullopt);
}

TEST_F(InstallerTest, PrefixUserFolder) {
    struct Case {
        std::vector<std::string> users; // folders under drive_c/users
        // A listed name wins if its folder exists, and steamuser is found even when the list
        // misses it. With alice and pilot present and no match, nothing is guessed. An empty name
        // or ".." would reach an existing folder if simply joined to users, so those must be
        // refused as names.
        std::vector<std::string> names; // the names to try first
        std::optional<std::string> found;
    };
    const std::vector<Case> cases = {
        {{"Public", "steamuser"}, {}, "steamuser"},
        {{"Public", "steamuser"}, {"pilot"}, "steamuser"},
        {{"Public", "alice", "pilot"}, {"pilot"}, "pilot"},
        {{"Public", "alice", "pilot"}, {"carol"}, std::nullopt},
        {{"Public", "alice", "pilot"}, {"", "..", "alice/x"}, std::nullopt},
        {{"Public"}, {}, std::nullopt},
        {{}, {"pilot"}, std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // Each case gets its own prefix, so users from earlier cases cannot be found; the number
        // in the folder name equals the one in the trace.
        const fs::path prefix = root / ("pfx" + std::to_string(n++));
        fs::create_directories(prefix / "drive_c/users");
        for (const auto& u : c.users) fs::create_directories(prefix / "drive_c/users" / u);
        writeFile(prefix / "drive_c/users/notes.txt", "a file is not a user");
        const auto got = prefixUserFolder(prefix, c.names);
        EXPECT_EQ(got, c.found ? std::optional(prefix / "drive_c/users" / *c.found) : std::nullopt);
    }
}

TEST_F(InstallerTest, PrefixAppDataOfBothLayouts) {
    const fs::path today = root / "today", older = root / "older", bare = root / "bare";
    // Only the roaming folder is created in either layout. The local path is still returned, so it
    // follows from the layout and need not exist.
    fs::create_directories(today / "AppData/Roaming");
    fs::create_directories(older / "Application Data");
    fs::create_directories(bare);
    EXPECT_EQ(prefixAppData(today).roaming, today / "AppData/Roaming");
    EXPECT_EQ(prefixAppData(today).local, today / "AppData/Local");
    EXPECT_EQ(prefixAppData(older).roaming, older / "Application Data");
    EXPECT_EQ(prefixAppData(older).local, older / "Local Settings/Application Data");
    // With neither layout present the answer is the AppData one.
    EXPECT_EQ(prefixAppData(bare).roaming, bare / "AppData/Roaming");
}

} // namespace
} // namespace sky::test
