// Whatever a saved file or a folder box holds, the installer deletes and writes only the
// exact entries inside the folder it names.
#include "bridge/installer/addon_folders.h"
#include "installer_fixture.h"

#include <unistd.h>

namespace sky::test {
namespace {

// Runs in a scratch working directory, restored afterwards.
class ScopedCwd {
  public:
    explicit ScopedCwd(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~ScopedCwd() { fs::current_path(old_); }

  private:
    fs::path old_;
};

class SafetyTest : public InstallerTest {
  protected:
    void SetUp() override {
        InstallerTest::SetUp();
        // Precious things beside the Community folder: an old-version name and the add-on
        // folder in the working directory, and a folder only reachable through links.
        outside = root / "outside";
        writeFile(outside / "Velmora_WASM_V1.0" / "keep.txt", "keep");
        writeFile(outside / "Velmora_WASM_V2.0.7" / "keep.txt", "keep");
        writeFile(outside / "data" / "keep.txt", "keep");
        c = community("c");
    }

    // Runs every operation that deletes or writes with the given saved-file and box text.
    void runAll(const std::string& text) {
        writeFile(setup.pathFile, text);
        writeFile(setup.path2024File, text);
        InstallerState state;
        RecordingPage page;
        WASMINSTALL(1, setup, state, page);
        delete_wrong_WASM(setup);
        installClick(text, text, setup, page);
    }

    fs::path outside, c;
};

TEST_F(SafetyTest, PathsThatDoNotNameAnAbsoluteFolderTouchNothing) {
    const ScopedCwd cwd(outside);
    writeFile(outside / "a-file", "plain");
    const auto before = snapshot(root);
    const std::vector<std::string> texts = {"",
                                            ".",
                                            "..",
                                            "outside",
                                            "./",
                                            "../outside",
                                            "data/..",
                                            (outside / "a-file").string(),
                                            (outside / "a-file/").string()};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        runAll(text);
        auto after = snapshot(root);
        // Only the two saved files may change.
        after.erase("settings/path.txt");
        after.erase("settings/path2024.txt");
        auto want = before;
        want.erase("settings/path.txt");
        want.erase("settings/path2024.txt");
        EXPECT_EQ(after, want);
    }
}

TEST_F(SafetyTest, ALinkInTheCommunityFolderIsRemovedAsALink) {
    fs::create_directory_symlink(outside / "data", c / "Velmora_WASM_V1.0");
    fs::create_directory_symlink(outside / "Velmora_WASM_V2.0.7", c / "Velmora_WASM_V2.0.7");
    const auto outsideBefore = snapshot(outside);
    writeFile(setup.pathFile, c.string());
    writeFile(setup.path2024File, "94340634\r\n");

    EXPECT_TRUE(detectexistingWASMfolder(setup)); // the link counts as the current version
    EXPECT_FALSE(fs::exists(fs::symlink_status(c / "Velmora_WASM_V1.0")));
    delete_wrong_WASM(setup);
    EXPECT_FALSE(fs::exists(fs::symlink_status(c / "Velmora_WASM_V2.0.7")));
    EXPECT_EQ(snapshot(outside), outsideBefore);
}

TEST_F(SafetyTest, LinksInsideAnOldVersionFolderAreNotFollowed) {
    writeFile(c / "Velmora_WASM_V1.0.1" / "own.txt", "old");
    fs::create_directory_symlink(outside / "data", c / "Velmora_WASM_V1.0.1" / "dir-link");
    fs::create_symlink(outside / "data" / "keep.txt", c / "Velmora_WASM_V1.0.1" / "file-link");
    const auto outsideBefore = snapshot(outside);
    writeFile(setup.pathFile, c.string());
    writeFile(setup.path2024File, "94340634\r\n");

    EXPECT_FALSE(detectexistingWASMfolder(setup));
    EXPECT_FALSE(fs::exists(c / "Velmora_WASM_V1.0.1"));
    EXPECT_EQ(snapshot(outside), outsideBefore);
}

TEST_F(SafetyTest, TheSavedFolderMayItselfBeALinkAndFilesOfAVersionNameAreEntries) {
    const fs::path real = community("real", {"Velmora_WASM_V1.0.4"});
    writeFile(real / "Velmora_WASM_V1.0.5", "a file of an old version's name");
    writeFile(real / "other" / "keep.txt", "keep");
    const fs::path link = root / "link-to-community";
    fs::create_directory_symlink(real, link);
    RecordingPage page;

    installClick(link.string(), "", setup, page);

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(fs::exists(real / "Velmora_WASM_V1.0.4"));
    EXPECT_FALSE(fs::exists(real / "Velmora_WASM_V1.0.5"));
    EXPECT_TRUE(fs::is_directory(real / "Velmora_WASM_V2.0.7"));
    EXPECT_EQ(readFile(real / "other" / "keep.txt"), "keep");
    EXPECT_EQ(page.mainPageShown, 1);
}

TEST_F(SafetyTest, TheAddOnSourceIsNeverDeletedNorCopiedIntoItself) {
    const fs::path shipped = addon.parent_path(); // the program's Velmora folder
    const auto before = snapshot(root / "program");
    writeFile(setup.pathFile, shipped.string());
    writeFile(setup.path2024File, addon.string());
    delete_wrong_WASM(setup);
    EXPECT_EQ(snapshot(root / "program"), before);

    RecordingPage page;
    installClick(addon.string(), "", setup, page);
    EXPECT_EQ(snapshot(root / "program"), before);
    EXPECT_EQ(page.mainPageShown, 0);
}

TEST(AddonFolders, NamesThatLeaveTheFolderAreRefused) {
    const fs::path dir =
        fs::temp_directory_path() / ("sky-installer-names-" + std::to_string(::getpid()));
    fs::create_directories(dir / "inner");
    writeFile(dir / "keep.txt", "keep");
    for (const char* name : {"", ".", "..", "../keep.txt", "inner/..", "a\\b"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(deleteEntry(dir / "inner", name));
    }
    EXPECT_TRUE(fs::exists(dir / "keep.txt"));
    EXPECT_TRUE(fs::is_directory(dir / "inner"));
    fs::remove_all(dir);
}

} // namespace
} // namespace sky::test
