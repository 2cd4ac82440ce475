// Whatever a saved file or a folder box holds, the installer deletes and writes only the
// exact entries inside the folder it names.
#include "bridge/installer/addon_folders.h"
#include "installer_fixture.h"
#include "tests/support/scoped_env.h"

#include <unistd.h>

namespace sky::test {
namespace {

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

// Where a hostile folder text comes from, and how the installer gets to work on it.
enum class Source { PathFile, Path2024File, UserCfg2020, UserCfg2024, FolderBoxes };

struct HostileCase {
    std::string name;
    Source source;
    // The text's kind: "clean" (the Community folder itself), "NUL", "CR", "..".
    std::string kind;
};

class HostileTextTest : public InstallerTest, public ::testing::WithParamInterface<HostileCase> {
  protected:
    void SetUp() override {
        InstallerTest::SetUp();
        // The Community folder with an old version, the current one and another add-on; an
        // old-version name beside it; a second Community folder under a name with a CR.
        lib = root / "lib";
        c = community("lib", {"Velmora_WASM_V1.0.5", "Velmora_WASM_V2.0.7"});
        writeFile(c / "Velmora_WASM_V1.0.5" / "own.txt", "old");
        writeFile(c / "other-addon" / "keep.txt", "keep");
        writeFile(lib / "Velmora_WASM_V1.0" / "keep.txt", "a backup beside the folder");
        fs::create_directories(lib / "sub");
        crLib = root / "cr\rlib";
        writeFile(crLib / "Community" / "Velmora_WASM_V1.0.5" / "own.txt", "old");
        writeFile(crLib / "Community" / "other-addon" / "keep.txt", "keep");
    }

    // The text for the Community folder (`packages` false) or for the packages folder that
    // holds it, as UserCfg.opt names it (`packages` true).
    std::string text(const std::string& kind, bool packages) const {
        const fs::path base = packages ? lib : c;
        if (kind == "NUL") return base.string() + std::string(1, '\0');
        if (kind == "CR") return (packages ? crLib : crLib / "Community").string();
        if (kind == "..") return (packages ? lib / "sub" / ".." : c / "..").string();
        return base.string();
    }

    void writeUserCfg(const std::string& data, const std::string& packages) {
        writeFile(roaming / data / "UserCfg.opt",
                  "Version 1\r\nInstalledPackagesPath \"" + packages + "\"\r\n");
    }

    static bool throughInstallButton(Source source) {
        return source == Source::UserCfg2020 || source == Source::UserCfg2024 ||
               source == Source::FolderBoxes;
    }

    // Puts the text where it comes from.
    void place(const HostileCase& k) {
        switch (k.source) {
        case Source::PathFile:
            writeFile(setup.pathFile, text(k.kind, false));
            writeFile(setup.path2024File, "94340634\r\n");
            break;
        case Source::Path2024File:
            writeFile(setup.pathFile, "94340634\r\n");
            writeFile(setup.path2024File, text(k.kind, false));
            break;
        case Source::UserCfg2020:
            writeUserCfg("Microsoft Flight Simulator", text(k.kind, true));
            break;
        case Source::UserCfg2024:
            writeUserCfg("Microsoft Flight Simulator 2024", text(k.kind, true));
            break;
        case Source::FolderBoxes:
            break;
        }
    }

    // Start-up (old versions removed from the saved folders, the boxes filled by
    // discovery), the Install button with the boxes as discovery or the user filled them,
    // the next start-up, and the removal of the current version that the simulator worker
    // may ask for.
    void run(const HostileCase& k) {
        std::array<std::string, 2> boxes = {"not a folder", "not a folder"};
        if (k.source == Source::FolderBoxes) boxes.fill(text(k.kind, false));
        RecordingPage page;
        InstallerState first;
        WASMINSTALL(1, setup, first, page);
        if (k.source == Source::UserCfg2020 || k.source == Source::UserCfg2024) {
            const std::size_t v = k.source == Source::UserCfg2020 ? 0 : 1;
            ASSERT_TRUE(page.halves[v]);
            EXPECT_TRUE(isPathText(page.halves[v]->folder)) << "a text no folder has";
            boxes[v] = page.halves[v]->folder;
        }
        if (throughInstallButton(k.source)) installClick(boxes[0], boxes[1], setup, page);
        InstallerState next;
        WASMINSTALL(1, setup, next, page);
        mainPage = page.mainPageShown > 0;
        delete_wrong_WASM(setup);
    }

    fs::path lib, c, crLib;
    bool mainPage = false;
};

TEST_P(HostileTextTest, NothingButTheOldVersionsInTheNamedCommunityFolderIsDeleted) {
    const HostileCase& k = GetParam();
    place(k);
    auto before = snapshot(root);
    run(k);
    auto after = snapshot(root);
    // The saved files are the installer's to write.
    for (auto* tree : {&before, &after}) {
        tree->erase("settings/path.txt");
        tree->erase("settings/path2024.txt");
    }
    if (k.kind == "clean") {
        // The clean text shows what the run does: the old version goes, and the current one
        // goes at the simulator worker's request; nothing else.
        for (const char* gone :
             {"lib/Community/Velmora_WASM_V1.0.5", "lib/Community/Velmora_WASM_V1.0.5/own.txt",
              "lib/Community/Velmora_WASM_V2.0.7"})
            EXPECT_EQ(before.erase(gone), 1u) << gone;
        EXPECT_TRUE(mainPage);
    } else {
        // Refused as no folder: the install page stays and nothing is touched.
        EXPECT_FALSE(mainPage);
        // Nothing of the text is saved for the next start.
        if (throughInstallButton(k.source)) {
            for (const fs::path& file : {setup.pathFile, setup.path2024File})
                EXPECT_TRUE(!fs::exists(file) || readFile(file) == "94340634\r\n") << file;
        }
    }
    EXPECT_EQ(after, before);
}

void PrintTo(const HostileCase& k, std::ostream* out) {
    *out << k.name;
}

std::vector<HostileCase> hostileCases() {
    const std::array<std::pair<const char*, Source>, 5> sources = {{
        {"PathTxt", Source::PathFile},
        {"Path2024Txt", Source::Path2024File},
        {"UserCfg2020", Source::UserCfg2020},
        {"UserCfg2024", Source::UserCfg2024},
        {"FolderBoxes", Source::FolderBoxes},
    }};
    const std::array<std::pair<const char*, const char*>, 4> kinds = {
        {{"Clean", "clean"}, {"Nul", "NUL"}, {"CrInTheMiddle", "CR"}, {"TrailingDotDot", ".."}}};
    std::vector<HostileCase> cases;
    for (const auto& [sourceName, source] : sources) {
        for (const auto& [kindName, kind] : kinds)
            cases.push_back({std::string(sourceName) + kindName, source, kind});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Texts, HostileTextTest, ::testing::ValuesIn(hostileCases()),
                         [](const auto& info) { return info.param.name; });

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

TEST(AddonFolders, OnlyAVersionNameDirectlyInsideAPlainFolderTextIsDeleted) {
    const fs::path dir =
        fs::temp_directory_path() / ("sky-installer-child-" + std::to_string(::getpid()));
    const fs::path inner = dir / "inner";
    writeFile(dir / "Velmora_WASM_V1.0" / "keep.txt", "beside");
    writeFile(inner / "notes.txt", "not an add-on");
    writeFile(inner / "Velmora_WASM_V1.0" / "old.txt", "old");
    struct Case {
        std::string folder;
        std::string name;
    };
    const std::vector<Case> refused = {
        {inner.string() + std::string(1, '\0'), "Velmora_WASM_V1.0"},
        {inner.string() + std::string(1, '\0') + "/x", "Velmora_WASM_V1.0"},
        {inner.string() + "\r", "Velmora_WASM_V1.0"},
        {(inner / "..").string(), "Velmora_WASM_V1.0"},
        {(inner / ".." / "inner").string(), "Velmora_WASM_V1.0"},
        {inner.string(), "notes.txt"},
    };
    const auto before = snapshot(dir);
    for (const Case& c : refused) {
        SCOPED_TRACE(c.folder + " | " + c.name);
        EXPECT_FALSE(deleteEntry(c.folder, c.name));
    }
    EXPECT_EQ(snapshot(dir), before);

    EXPECT_TRUE(deleteEntry(inner, "Velmora_WASM_V1.0"));
    const auto after = snapshot(dir);
    auto want = before;
    want.erase("inner/Velmora_WASM_V1.0");
    want.erase("inner/Velmora_WASM_V1.0/old.txt");
    EXPECT_EQ(after, want);
    fs::remove_all(dir);
}

} // namespace
} // namespace sky::test
