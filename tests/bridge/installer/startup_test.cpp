// The start-up choice between the install page and the main page, with the removal of old
// add-on versions from the saved Community folders.
#include "installer_fixture.h"

namespace sky::test {
namespace {

// The tests compare the whole log, so these must match to the character, line feeds included. One
// removal logs this text and then the next one.
const std::string found = "-Velmora - Previous WASM folder found-\n";
const std::string deleting = "\n-Velmora - Deleting WASM folder-\n";

TEST_F(InstallerTest, MarkerFor2020AndCurrentIn2024OpensTheMainPage) {
    // 2.0.7 is the current version and has to stay; 1.0.5 is an old one and has to go.
    const fs::path c24 = community("c24", {"Velmora_WASM_V2.0.7", "Velmora_WASM_V1.0.5"});
    // A file inside makes the folder non-empty, so removing it has to take its contents too.
    writeFile(c24 / "Velmora_WASM_V1.0.5" / "module.wasm", "old");
    // For 2020 the marker stands in for a folder: together with a current version in the 2024
    // folder it is enough for the main page.
    writeFile(setup.pathFile, "94340634\r\n");
    writeFile(setup.path2024File, c24.string());
    InstallerState state;
    RecordingPage page;

    WASMINSTALL(1, setup, state, page);

    EXPECT_EQ(page.mainPageShown, 1);
    EXPECT_FALSE(fs::exists(c24 / "Velmora_WASM_V1.0.5"));
    EXPECT_TRUE(fs::is_directory(c24 / "Velmora_WASM_V2.0.7"));
    EXPECT_EQ(log, (std::vector<std::string>{found, deleting}));
    // One wait of 500 ms for the one folder deleted.
    EXPECT_EQ(waits, std::vector<int>{500});
    // Holds the line as read, so here the marker and not a path.
    EXPECT_EQ(WASM_folder, "94340634");
    EXPECT_EQ(WASM_folder2024, c24.string());
    // The files are only read; the install page is filled all the same.
    EXPECT_EQ(readFile(setup.pathFile), "94340634\r\n");
    EXPECT_EQ(readFile(setup.path2024File), c24.string());
    // Stops the test before the next line reads through an empty half.
    ASSERT_TRUE(page.halves[0] && page.halves[1]);
    EXPECT_EQ(page.halves[1]->detection, "The MSFS community folder can't be found.");
}

TEST_F(InstallerTest, OnlyOneSavedFolderHoldingTheCurrentVersionKeepsTheInstallPage) {
    const fs::path c20 = community("c20", {"Velmora_WASM_V2.0.7", "Velmora_WASM_V1.0"});
    // Even the version just before the current one is old. Its removal leaves this folder without
    // any version, and that keeps the install page.
    const fs::path c24 = community("c24", {"Velmora_WASM_V2.0.6"});
    // Only the last line counts; the stale one before it must not be taken for the folder.
    writeFile(setup.pathFile, "stale line\n" + c20.string());
    writeFile(setup.path2024File, c24.string());
    InstallerState state;
    RecordingPage page;

    WASMINSTALL(1, setup, state, page);

    EXPECT_EQ(page.mainPageShown, 0);
    EXPECT_FALSE(fs::exists(c20 / "Velmora_WASM_V1.0"));
    EXPECT_FALSE(fs::exists(c24 / "Velmora_WASM_V2.0.6"));
    EXPECT_TRUE(fs::exists(c20 / "Velmora_WASM_V2.0.7"));
    // Both editions use the same log texts at start.
    EXPECT_EQ(log, (std::vector<std::string>{found, deleting, found, deleting}));
}

TEST_F(InstallerTest, SavedFolderCasesThatKeepTheInstallPage) {
    struct Case {
        const char* name;
        std::optional<std::string> path20, path24; // nothing: file missing
    };
    // Matches neither the current version nor an old one because of its letter case, so it does
    // not count and must not be deleted either.
    const fs::path wrongCase = community("case", {"velmora_wasm_v2.0.7"});
    // Two markers are not enough: at least one edition needs a folder that really holds the
    // current version. Each other row pairs a marker or a missing file with something that does
    // not count as such a folder.
    const std::vector<Case> cases = {
        {"missing path.txt, marker in path2024.txt", std::nullopt, "94340634\r\n"},
        {"both files missing", std::nullopt, std::nullopt},
        {"both markers", "94340634\r\n", "94340634\r\n"},
        {"current folder in another letter case", wrongCase.string(), "94340634\r\n"},
        {"empty path.txt", "", "94340634\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the row before wrote; otherwise a "missing" row would read the old file.
        fs::remove(setup.pathFile);
        fs::remove(setup.path2024File);
        if (c.path20) writeFile(setup.pathFile, *c.path20);
        if (c.path24) writeFile(setup.path2024File, *c.path24);
        InstallerState state;
        RecordingPage page;
        WASMINSTALL(1, setup, state, page);
        EXPECT_EQ(page.mainPageShown, 0);
        EXPECT_TRUE(page.halves[0] && page.halves[1]);
    }
    // The log gathers over all rows, so this one check shows that none of them deleted anything.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(fs::exists(wrongCase / "velmora_wasm_v2.0.7"));
}

TEST_F(InstallerTest, BothSavedFoldersHoldingTheCurrentVersionOpenTheMainPage) {
    const fs::path c20 = community("c20", {"Velmora_WASM_V2.0.7"});
    const fs::path c24 = community("c24", {"Velmora_WASM_V2.0.7"});
    writeFile(setup.pathFile, c20.string());
    // The line end must not become part of the path.
    writeFile(setup.path2024File, c24.string() + "\r\n");
    // Enough for discovery to report a Steam install of 2020.
    fs::create_directories(roaming / "Microsoft Flight Simulator");
    InstallerState state;
    RecordingPage page;

    WASMINSTALL(1, setup, state, page);

    EXPECT_EQ(page.mainPageShown, 1);
    EXPECT_TRUE(log.empty());
    // With nothing to delete there is no wait, so a normal start is not held up.
    EXPECT_TRUE(waits.empty());
    // Discovery runs also when the main page was chosen.
    EXPECT_TRUE(state.STEAMdetected);
    ASSERT_TRUE(page.halves[0]);
    EXPECT_EQ(page.halves[0]->detection, "Steam Version is detected.");
}

TEST_F(InstallerTest, WithoutDetectionNoSavedFolderCounts) {
    const fs::path c20 = community("c20", {"Velmora_WASM_V2.0.7", "Velmora_WASM_V1.0"});
    writeFile(setup.pathFile, c20.string());
    writeFile(setup.path2024File, "94340634\r\n");
    InstallerState state;
    RecordingPage page;
    // With 0 as the first argument neither step happens: the old version stays, and a current
    // version plus a marker no longer opens the main page. The saved folders are still read into
    // WASM_folder.
    WASMINSTALL(0, setup, state, page);
    EXPECT_EQ(page.mainPageShown, 0);
    EXPECT_TRUE(fs::exists(c20 / "Velmora_WASM_V1.0"));
    EXPECT_EQ(WASM_folder, c20.string());
}

TEST_F(InstallerTest, AnOldFolderThatKeepsComingBackIsDeletedFiveTimes) {
    const fs::path c20 = community("c20", {"Velmora_WASM_V1.0.9"});
    writeFile(setup.pathFile, c20.string());
    // Runs in place of the wait after each deletion and puts the folder back, so every pass finds
    // it again. Without the limit of five the loop would not end.
    onWait = [&](int) { fs::create_directories(c20 / "Velmora_WASM_V1.0.9"); };
    EXPECT_FALSE(detectexistingWASMfolder(setup));
    std::vector<std::string> want;
    for (int i = 0; i < 5; ++i) {
        want.push_back(found);
        want.push_back(deleting);
    }
    // Logged once, after the last pass and not after each one.
    want.push_back("ERROR CODE - 9 - Unable to delete WASM folder\n");
    EXPECT_EQ(log, want);
    EXPECT_EQ(waits, std::vector<int>(5, 500));
}

TEST_F(InstallerTest, RemovalOfTheCurrentVersionFromBothSavedFolders) {
    const fs::path c20 = community("c20", {"Velmora_WASM_V2.0.7", "Velmora_WASM_V1.0"});
    const fs::path c24 = community("c24", {"Velmora_WASM_V2.0.7"});
    writeFile(setup.pathFile, c20.string());
    writeFile(setup.path2024File, c24.string());
    // The opposite of the start-up removal: the current version goes, the old one stays, and
    // nothing is logged.
    delete_wrong_WASM(setup);
    EXPECT_FALSE(fs::exists(c20 / "Velmora_WASM_V2.0.7"));
    EXPECT_FALSE(fs::exists(c24 / "Velmora_WASM_V2.0.7"));
    EXPECT_TRUE(fs::exists(c20 / "Velmora_WASM_V1.0"));
    EXPECT_TRUE(log.empty());
    // One pass that deletes and one that finds nothing, per folder.
    EXPECT_EQ(waits, std::vector<int>(4, 100));
}

TEST_F(InstallerTest, RemovalOfTheCurrentVersionGivesUpAfterFivePasses) {
    const fs::path c24 = community("c24", {"Velmora_WASM_V2.0.7"});
    // The marker names no folder to work on, so all five waits counted below belong to the 2024
    // folder.
    writeFile(setup.pathFile, "94340634\r\n");
    writeFile(setup.path2024File, c24.string());
    onWait = [&](int) { fs::create_directories(c24 / "Velmora_WASM_V2.0.7"); };
    delete_wrong_WASM(setup);
    EXPECT_EQ(waits, std::vector<int>(5, 100));
}

} // namespace
} // namespace sky::test
