// The Install button: removal of old versions, the copy passes, the page decision and the
// saved-folder files.
#include "bridge/installer/install_page.h"
#include "installer_fixture.h"

namespace sky::test {
namespace {

// Drives installClick with different folder texts and checks its whole trace: log lines, progress
// values, page state, the files left on disk and the two saved-folder files. The constants are the
// exact log texts, one set per edition, so a test can compare the complete log in order. Old
// versions are removed first, then the add-on is looked for and copied until it is found or the
// passes run out, and only then does the page decide whether to move on.
const std::string found20 = "-Velmora - Previous WASM folder found-\n";
const std::string deleting20 = "\n-Velmora - Deleting WASM folder-\n";
const std::string installing20 = "-Velmora - Installing WASM folder-\n";
const std::string current20 = "-Velmora - WASM folder found-\n";
const std::string found24 = "-Velmora 2024 - Previous WASM folder found-\n";
const std::string deleting24 = "\n-Velmora 2024 - Deleting WASM folder-\n";
const std::string installing24 = "-Velmora 2024 - Installing WASM folder-\n";
const std::string current24 = "-Velmora 2024 - WASM folder found-\n";

TEST_F(InstallerTest, OneValidBoxAndAHintText) {
    const fs::path c20 = community("c20", {"Velmora_WASM_V1.0.2"});
    const std::string hint(steamNotDetectedText);
    RecordingPage page;

    installClick(c20.string(), hint, setup, page);

    EXPECT_EQ(log, (std::vector<std::string>{found20, deleting20, installing20, current20}));
    // The values 40 and 50 belong to the 2020 folder. 50 comes once per copy pass: the first pass
    // copies, the second finds the folder and ends the loop. The 2024 values 70 and 80 are absent
    // because that box names no folder.
    EXPECT_EQ(page.progress, (std::vector<int>{20, 30, 40, 50, 50, 90}));
    EXPECT_EQ(page.mainPageShown, 1);
    EXPECT_FALSE(page.folderNotFound);
    EXPECT_FALSE(page.installEnabled); // the page has gone; the button stays pressed
    EXPECT_FALSE(fs::exists(c20 / "Velmora_WASM_V1.0.2"));
    EXPECT_EQ(snapshot(c20 / "Velmora_WASM_V2.0.7"), snapshot(addon));
    EXPECT_EQ(readFile(setup.pathFile), c20.string());
    // A box without a usable folder gets this fixed text in its file once the other box is valid,
    // so the hint itself is not saved.
    EXPECT_EQ(readFile(setup.path2024File), "94340634\r\n");
    EXPECT_EQ(WASM_folder, c20.string());
    // The global keeps the box text as it stood, unlike the file.
    EXPECT_EQ(WASM_folder2024, hint);
    // 500 ms at the start, after each of the 17 looks with nothing left, per copy pass and
    // at the end; the old folder costs one more look.
    EXPECT_EQ(waits, std::vector<int>(1 + 18 + 2 + 1, 500));
}

TEST_F(InstallerTest, NeitherBoxNamesAFolder) {
    // Both files are filled beforehand so that any write by the refused install would show. With
    // no valid box the run ends after progress 20, before logging or saving.
    writeFile(setup.pathFile, "before 2020");
    writeFile(setup.path2024File, "before 2024");
    RecordingPage page;

    installClick(std::string(communityNotFoundText), (root / "missing").string(), setup, page);

    EXPECT_TRUE(page.folderNotFound);
    EXPECT_TRUE(page.installEnabled);
    EXPECT_EQ(page.mainPageShown, 0);
    EXPECT_EQ(page.progress, std::vector<int>{20});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(readFile(setup.pathFile), "before 2020");
    EXPECT_EQ(readFile(setup.path2024File), "before 2024");
}

TEST_F(InstallerTest, AlreadyInstalledInBothFolders) {
    // The current version is made as an empty folder, so it is recognised by name alone, and a
    // manifest.json appearing in it would betray a copy.
    const fs::path c20 = community("c20", {"Velmora_WASM_V2.0.7"});
    const fs::path c24 = community("c24", {"Velmora_WASM_V2.0.7"});
    writeFile(c24 / "Velmora_WASM_V2.0.7" / "mine.txt", "kept");
    RecordingPage page;

    // A trailing separator is kept in the saved text.
    installClick(c20.string(), c24.string() + "/", setup, page);

    EXPECT_EQ(log, (std::vector<std::string>{current20, current24}));
    // One 50 and one 80 mean a single pass per edition, because the first look already finds the
    // add-on.
    EXPECT_EQ(page.progress, (std::vector<int>{20, 30, 40, 50, 70, 80, 90}));
    EXPECT_EQ(page.mainPageShown, 1);
    EXPECT_FALSE(fs::exists(c20 / "Velmora_WASM_V2.0.7" / "manifest.json")); // no copy made
    EXPECT_EQ(readFile(c24 / "Velmora_WASM_V2.0.7" / "mine.txt"), "kept");
    EXPECT_EQ(readFile(setup.pathFile), c20.string());
    EXPECT_EQ(readFile(setup.path2024File), c24.string() + "/");
}

TEST_F(InstallerTest, OldFolderComingBackUntilTheFourthLookOrForEver) {
    struct Case {
        // With 3, the deletions on looks one to three are undone and the fourth holds, giving four
        // found and deleting pairs. With 99 the folder outlasts all five looks and the error text
        // follows.
        int recreations; // how many deletions the folder survives
        bool error;
    };
    for (const Case c : {Case{3, false}, Case{99, true}}) {
        SCOPED_TRACE(c.recreations);
        // Both cases share one fixture, so the log of the first would otherwise be counted in the
        // second.
        log.clear();
        const fs::path c24 = community("c24-" + std::to_string(c.recreations),
                                       {"Velmora_WASM_V1.0.3", "Velmora_WASM_V2.0.7"});
        int recreated = 0;
        // The waits are the only moment the test can act between a deletion and the next look. The
        // folder is remade only when it is gone, so each recreation matches one deletion.
        onWait = [&](int) {
            if (!fs::exists(c24 / "Velmora_WASM_V1.0.3") && recreated < c.recreations) {
                ++recreated;
                fs::create_directories(c24 / "Velmora_WASM_V1.0.3");
            }
        };
        RecordingPage page;
        installClick("", c24.string(), setup, page);
        // The hook refers to variables of this loop pass and must not outlive them.
        onWait = nullptr;

        std::vector<std::string> want;
        for (int i = 0; i < (c.error ? 5 : 4); ++i) {
            want.push_back(found24);
            want.push_back(deleting24);
        }
        if (c.error) want.push_back("ERROR CODE 2024 - 3 - Unable to delete WASM folder\n");
        // Failing to delete an old version does not stop the install: the current version is still
        // looked for and the main page still opens.
        want.push_back(current24);
        EXPECT_EQ(log, want);
        EXPECT_EQ(page.progress, (std::vector<int>{20, 30, 70, 80, 90}));
        EXPECT_EQ(page.mainPageShown, 1);
        EXPECT_EQ(readFile(setup.pathFile), "94340634\r\n");
        EXPECT_EQ(readFile(setup.path2024File), c24.string());
    }
}

TEST_F(InstallerTest, ACopyThatNeverAppearsKeepsTheInstallPage) {
    const fs::path c20 = community("c20");
    // The source does not exist, so every pass tries to copy and the next look still finds
    // nothing.
    setup.addon = root / "program" / "Velmora" / "missing" / "Velmora_WASM_V2.0.7";
    RecordingPage page;

    installClick(c20.string(), "", setup, page);

    EXPECT_EQ(log, std::vector<std::string>(5, installing20));
    // Five passes report 50 five times, and 90 is reported even though the install failed.
    EXPECT_EQ(page.progress, (std::vector<int>{20, 30, 40, 50, 50, 50, 50, 50, 90}));
    EXPECT_EQ(page.mainPageShown, 0);
    EXPECT_TRUE(page.folderNotFound);
    EXPECT_TRUE(page.installEnabled);
    // The folder texts are saved all the same.
    EXPECT_EQ(readFile(setup.pathFile), c20.string());
    EXPECT_EQ(readFile(setup.path2024File), "94340634\r\n");
}

TEST_F(InstallerTest, BothFoldersMustTakeTheAddOn) {
    const fs::path c20 = community("c20");
    const fs::path c24 = community("c24");
    // The 2024 copy never appears: the add-on's source goes away after the first copy.
    setup.log = [&](std::string_view text) {
        log.emplace_back(text);
        // This text is logged before the copy is attempted and after the 2020 copy is complete, so
        // removing the source here spoils the 2024 copy alone. Later passes log it again, when
        // remove_all has nothing left to remove.
        if (text == installing24) fs::remove_all(addon);
    };
    RecordingPage page;
    installClick(c20.string(), c24.string(), setup, page);
    // The finished 2020 copy is not undone, but one success out of two named folders is not enough
    // to leave the page.
    EXPECT_TRUE(fs::exists(c20 / "Velmora_WASM_V2.0.7"));
    EXPECT_FALSE(fs::exists(c24 / "Velmora_WASM_V2.0.7"));
    EXPECT_EQ(page.mainPageShown, 0);
    EXPECT_TRUE(page.folderNotFound);
    EXPECT_EQ(readFile(setup.pathFile), c20.string());
    EXPECT_EQ(readFile(setup.path2024File), c24.string());
}

} // namespace
} // namespace sky::test
