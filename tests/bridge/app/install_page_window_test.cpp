// The install page in the bridge's real window (offscreen): the start-up choice, the
// Install button, the store options and the folder dialogs.
#include "bridge/app/log.h"
#include "bridge/app/marshal.h"
#include "bridge/app/pictures.h"
#include "bridge/app/start_paths.h"
#include "bridge/app/widgets.h"
#include "bridge/app/window.h"
#include "bridge/app/workers.h"
#include "bridge/installer/addon_install.h"
#include "bridge/installer/install_page.h"
#include "platform/clock.h"
#include "tests/bridge/app/app_fixture.h"
#include "tests/support/fake_steam.h"
#include "tests/support/hostile_files.h"
#include "tests/support/scoped_env.h"
#include "tests/support/tree_snapshot.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The test program's one application object.
QApplication& app() {
    return apptest::app();
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, std::string_view content) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

// The box text as the user sees it, no-break spaces included.
std::string text(const QPlainTextEdit* box) {
    return box->document()->toRawText().toStdString();
}
std::string text(const QLabel* label) {
    return label->text().toStdString();
}

// A private start directory with its settings folder, roaming and local folders, the
// add-on folder to copy, and waits that take no time.
class WindowInstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        std::string pattern = "/tmp/skyinst-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        start = root / "start";
        roaming = root / "roaming";
        local = root / "local";
        for (const auto& d : {start / "Velmora", roaming, local, root / "run"}) {
            fs::create_directories(d);
        }
        fs::permissions(root / "run", fs::perms::owner_all);
        setenv("APPDATA", roaming.c_str(), 1);
        setenv("LOCALAPPDATA", local.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
        setenv("SKYBRIDGE_PORTS", (root / "ports").c_str(), 1);
        initStartValues(start);
        addon = root / "program" / "Velmora" / "Velmora_WASM_V2.0.7";
        writeFile(addon / "manifest.json", "{\"package_version\": \"2.0.7\"}\n");
        savedAddon = sky::WASMpath;
        sky::WASMpath = addon.string();
        sky::installerState() = sky::InstallerState{};
    }

    void TearDown() override {
        stopWorkers();
        form.reset();
        sky::WASMpath = savedAddon;
        sky::installerState() = sky::InstallerState{};
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    MyForm& window() {
        if (!form) form = std::make_unique<MyForm>();
        return *form;
    }

    bool onInstallPage() { return form->Install->isVisibleTo(form.get()); }

    fs::path root, start, roaming, local, addon;
    std::string savedAddon;
    std::unique_ptr<MyForm> form;
    sky::ScopedSleep noWaits{[](int) {}};
};

TEST_F(WindowInstallTest, ANewcomerGetsTheAddOnAndTheMainPage) {
    const fs::path community = roaming / "Microsoft Flight Simulator" / "Packages" / "Community";
    fs::create_directories(community);
    MyForm& f = window();
    ASSERT_TRUE(onInstallPage());
    EXPECT_EQ(text(f.Verify), "Steam Version is detected.");
    EXPECT_TRUE(f.Steam->isChecked());
    EXPECT_FALSE(f.WindowsStore->isChecked());
    EXPECT_EQ(text(f.Path), community.string());
    EXPECT_EQ(text(f.label5), "The MSFS community folder can't be found.");

    f.Install->click();

    EXPECT_FALSE(onInstallPage());
    EXPECT_EQ(f.background(), Picture::FCU_bkg);
    EXPECT_EQ(f.install_progress->value(), 90);
    EXPECT_EQ(readFile(community / "Velmora_WASM_V2.0.7" / "manifest.json"),
              readFile(addon / "manifest.json"));
    EXPECT_EQ(readFile(pathpath), community.string());
    EXPECT_EQ(readFile(path2024), "94340634\r\n");
    EXPECT_NE(readFile(logpath).find("-Velmora - Installing WASM folder-\n"
                                     "-Velmora - WASM folder found-\n"),
              std::string::npos);
}

TEST_F(WindowInstallTest, StartUpChoiceThroughTheWindow) {
    struct Case {
        const char* name;
        std::vector<std::string> c20, c24; // entries of the two Community folders
        bool save20, save24, missing20;    // a folder saved (else the marker); no path.txt
        bool mainPage;
    };
    const std::vector<Case> cases = {
        {"marker, then current and old in 2024",
         {},
         {"Velmora_WASM_V2.0.7", "Velmora_WASM_V1.0.5"},
         false,
         true,
         false,
         true},
        {"only the 2020 folder holds the current one",
         {"Velmora_WASM_V2.0.7", "Velmora_WASM_V1.0"},
         {"Velmora_WASM_V2.0.2"},
         true,
         true,
         false,
         false},
        {"missing path.txt", {}, {}, false, false, true, false},
        {"current folder in another letter case",
         {"velmora_wasm_v2.0.7"},
         {},
         true,
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path c20 = root / c.name / "c20", c24 = root / c.name / "c24";
        for (const auto& e : c.c20) fs::create_directories(c20 / e);
        for (const auto& e : c.c24) fs::create_directories(c24 / e);
        fs::create_directories(c20);
        fs::create_directories(c24);
        fs::remove(pathpath);
        if (!c.missing20) writeFile(pathpath, c.save20 ? c20.string() : "94340634\r\n");
        writeFile(path2024, c.save24 ? c24.string() : "94340634\r\n");

        MyForm& f = window();
        EXPECT_EQ(onInstallPage(), !c.mainPage);
        EXPECT_EQ(f.background(), c.mainPage ? Picture::FCU_bkg : Picture::Blankpage);
        for (const auto& dir : {c20, c24}) {
            for (const auto& e : fs::directory_iterator(dir)) {
                EXPECT_EQ(e.path().filename().string().find("V1."), std::string::npos);
                EXPECT_NE(e.path().filename(), "Velmora_WASM_V2.0.2");
            }
        }
        stopWorkers();
        form.reset();
        sky::installerState() = sky::InstallerState{};
    }
}

TEST_F(WindowInstallTest, NoFolderInEitherBox) {
    MyForm& f = window();
    writeFile(pathpath, "kept");
    f.Install->click();
    EXPECT_TRUE(onInstallPage());
    EXPECT_TRUE(f.foldernotfound->isVisibleTo(&f));
    EXPECT_TRUE(f.Install->isEnabled());
    EXPECT_EQ(readFile(pathpath), "kept");
}

TEST_F(WindowInstallTest, StoreOptions) {
    const fs::path ms24 = local / "Packages" / "Microsoft.Limitless_8wekyb3d8bbwe" / "LocalCache";
    writeFile(ms24 / "UserCfg.opt", "InstalledPackagesPath \"/srv/msfs24\"\n");
    MyForm& f = window();
    f.show();
    f.activateWindow();

    f.Steam->click();
    EXPECT_TRUE(f.Steam->isChecked());
    EXPECT_FALSE(f.WindowsStore->isChecked());
    EXPECT_EQ(text(f.Path), sky::steamNotDetectedText);

    f.WindowsStore->click();
    EXPECT_FALSE(f.Steam->isChecked());
    EXPECT_TRUE(f.WindowsStore->isChecked());
    EXPECT_EQ(text(f.Path), sky::msNotDetectedText);
    EXPECT_EQ(f.focusWidget(), f.Versionnumber);

    f.radioButton2->click();
    EXPECT_TRUE(f.radioButton2->isChecked());
    EXPECT_FALSE(f.radioButton1->isChecked());
    EXPECT_EQ(text(f.textBox1), sky::steamNotDetectedText);
    f.radioButton1->click();
    EXPECT_FALSE(f.radioButton2->isChecked());
    EXPECT_TRUE(f.radioButton1->isChecked());
    EXPECT_EQ(text(f.textBox1), "/srv/msfs24/Community");
    // The 2020 half stayed as it was.
    EXPECT_TRUE(f.WindowsStore->isChecked());
}

TEST_F(WindowInstallTest, FolderDialogConfirmedAndCancelled) {
    const fs::path chosen = root / "chosen";
    fs::create_directories(chosen);
    MyForm& f = window();

    f.Steam->click(); // the dialog now starts in the roaming folder
    const std::string afterSteam = text(f.Path);
    QString startedIn;
    QTimer::singleShot(0, [&] {
        startedIn = f.folderBrowserDialog1->directory().absolutePath();
        f.folderBrowserDialog1->reject();
    });
    f.Fileexplorer->click();
    EXPECT_EQ(startedIn.toStdString(), roaming.string());
    EXPECT_EQ(text(f.Path), afterSteam);

    QTimer::singleShot(0, [&] {
        f.folderBrowserDialog1->setDirectory(QString::fromStdString(chosen.string()));
        static_cast<QDialog*>(f.folderBrowserDialog1)->accept();
    });
    f.Fileexplorer->click();
    EXPECT_EQ(text(f.Path), chosen.string());

    // 2024: no store chosen yet.  The dialog starts in the working folder, then keeps the
    // folder it was left in.
    EXPECT_EQ(f.folderBrowserDialog2, nullptr);
    QTimer::singleShot(0, [&] {
        startedIn = f.folderBrowserDialog2->directory().absolutePath();
        f.folderBrowserDialog2->setDirectory(QString::fromStdString(root.string()));
        f.folderBrowserDialog2->reject();
    });
    f.button1->click();
    EXPECT_EQ(startedIn.toStdString(), fs::current_path().string());
    const QFileDialog* first = f.folderBrowserDialog2;
    QTimer::singleShot(0, [&] {
        startedIn = f.folderBrowserDialog2->directory().absolutePath();
        f.folderBrowserDialog2->setDirectory(QString::fromStdString(chosen.string()));
        static_cast<QDialog*>(f.folderBrowserDialog2)->accept();
    });
    f.button1->click();
    EXPECT_EQ(f.folderBrowserDialog2, first);
    EXPECT_EQ(startedIn.toStdString(), root.string());
    EXPECT_EQ(text(f.textBox1), chosen.string());
}

// While a worker hands changes to the window again and again, `swap` goes round: each
// hand-over must complete, and the swap must have gone round at least 2,000 times, with at
// least 200 hand-overs in between.  The window's event loop runs here meanwhile.
void handOversWhileSwapping(const sky::test::SwappingFifo& swap) {
    int handOvers = 0;
    bool allCompleted = true;
    apptest::runOnWorkerThread([&] {
        while (swap.rounds() < 2000 || handOvers < 200) {
            allCompleted = runOnWindowThread([](MyForm&) {}) && allCompleted;
            ++handOvers;
        }
    });
    EXPECT_TRUE(allCompleted);
}

// A name in the working folder switches between a plain file and a FIFO while the window
// runs: no folder dialog exists before Browse, so nothing lists or watches that folder, and
// nothing opens the name.
TEST_F(WindowInstallTest, NameSwappedInTheWorkingFolderIsNeverOpened) {
    const sky::test::ScopedCwd inStart(start);
    const sky::test::SwappingFifo swap(start / "notes", "plain text", "window's marker");
    MyForm& f = window();
    f.show();
    handOversWhileSwapping(swap);
    EXPECT_EQ(swap.readersReleased(), 0);
    EXPECT_TRUE(f.findChildren<QFileDialog*>().isEmpty());
}

// The folder dialog shown on a folder where a name switches between a plain file and a FIFO:
// its listing learns each entry's kind without opening it, so neither the window nor the
// dialog's listing thread ever waits in an open.
TEST_F(WindowInstallTest, ShownFolderDialogNeverOpensAFileItLists) {
    fs::create_directories(roaming / "Microsoft Flight Simulator");
    const sky::test::SwappingFifo swap(roaming / "notes", "plain text", "dialog's marker");
    MyForm& f = window();
    f.show();
    f.Steam->click(); // the dialog now starts in the roaming folder
    bool listed = false;
    QTimer::singleShot(0, [&] {
        QFileDialog* dialog = f.folderBrowserDialog1;
        const auto* model = dialog->findChild<QFileSystemModel*>();
        // The listing has reached the folder once its subfolder is a row of the model.
        listed = model != nullptr && apptest::waitUntil([&] {
                     return model->rowCount(model->index(model->rootPath())) > 0;
                 });
        handOversWhileSwapping(swap);
        dialog->reject();
    });
    f.Fileexplorer->click();
    EXPECT_TRUE(listed);
    EXPECT_EQ(swap.readersReleased(), 0);
}

// The simulator under Steam's compatibility layer, as a newcomer has it: no application-data
// folder named, a home folder whose Steam list names a second library, the 2020 edition's
// prefix in the default library and the 2024 edition's in the second, each UserCfg.opt naming
// its packages folder by a Windows path.
class SteamPrefixInstallTest : public WindowInstallTest {
  protected:
    void SetUp() override {
        WindowInstallTest::SetUp();
        steam.emplace(root);
        pfx20 = sky::test::FakeSteam::addPrefix(steam->defaultLibrary, "1250410");
        pfx24 = sky::test::FakeSteam::addPrefix(steam->secondLibrary, "2537590");
        data20 = sky::test::FakeSteam::roaming(pfx20) / "Microsoft Flight Simulator";
        data24 = sky::test::FakeSteam::roaming(pfx24) / "Microsoft Flight Simulator 2024";
        fs::create_directories(data20 / "Packages" / "Community");
        fs::create_directories(data24);
        fs::create_directories(root / "Games" / "MSFS2024" / "Community");
    }

    void TearDown() override {
        WindowInstallTest::TearDown();
        steam.reset();
    }

    void userCfg(const fs::path& data, const std::string& packages) {
        writeFile(data / "UserCfg.opt",
                  "Version 66\r\nInstalledPackagesPath \"" + packages + "\"\r\nGraphics\r\n");
    }

    // The test's root as a Windows path on the z: drive, in capitals.
    std::string rootOnZ() const {
        std::string out = "Z:";
        for (const auto& step : root.relative_path()) {
            out += '\\';
            for (char c : step.string()) out += static_cast<char>(std::toupper(c));
        }
        return out;
    }

    std::optional<sky::test::FakeSteam> steam;
    fs::path pfx20, pfx24, data20, data24;
};

TEST_F(SteamPrefixInstallTest, BothPrefixesCommunityFoldersFoundAndInstalled) {
    userCfg(data20, "c:\\users\\STEAMUSER\\AppData\\roaming\\microsoft flight "
                    "simulator\\PACKAGES");
    userCfg(data24, rootOnZ() + "\\games\\msfs2024");
    const fs::path community20 = data20 / "Packages" / "Community";
    const fs::path community24 = root / "Games" / "MSFS2024" / "Community";

    MyForm& f = window();
    ASSERT_TRUE(onInstallPage());
    EXPECT_EQ(text(f.Verify), "Steam Version is detected.");
    EXPECT_TRUE(f.Steam->isChecked());
    EXPECT_EQ(text(f.Path), community20.string());
    EXPECT_EQ(text(f.label5), "Steam Version is detected.");
    EXPECT_TRUE(f.radioButton2->isChecked());
    EXPECT_EQ(text(f.textBox1), community24.string());

    f.Install->click();

    EXPECT_FALSE(onInstallPage());
    for (const fs::path& community : {community20, community24}) {
        EXPECT_EQ(readFile(community / "Velmora_WASM_V2.0.7" / "manifest.json"),
                  readFile(addon / "manifest.json"));
    }
    EXPECT_EQ(readFile(pathpath), community20.string());
    EXPECT_EQ(readFile(path2024), community24.string());
}

TEST_F(SteamPrefixInstallTest, PathsLeavingThePrefixOrOnAnUnknownDriveAreRefused) {
    // What the ".." steps would reach from drive_c, with an old add-on version in it that an
    // Install there would remove.
    const fs::path outside = root / "outside";
    fs::create_directories(outside / "Community" / "Velmora_WASM_V1.0.5");
    std::string up;
    for (fs::path p = pfx20 / "drive_c"; p != root; p = p.parent_path()) up += "..\\";
    userCfg(data20, "C:\\" + up + "outside");
    userCfg(data24, "Q:\\outside");
    const auto before = sky::test::snapshot(root / "outside");

    MyForm& f = window();
    EXPECT_EQ(text(f.Verify), "Steam Version is detected.");
    EXPECT_EQ(text(f.Path), sky::communityNotFoundText);
    EXPECT_EQ(text(f.label5), "Steam Version is detected.");
    EXPECT_EQ(text(f.textBox1), sky::communityNotFoundText);

    f.Install->click();

    EXPECT_TRUE(onInstallPage());
    EXPECT_TRUE(f.foldernotfound->isVisibleTo(&f));
    EXPECT_TRUE(f.Install->isEnabled());
    EXPECT_EQ(sky::test::snapshot(outside), before);
    EXPECT_FALSE(fs::exists(pathpath));
    EXPECT_FALSE(fs::exists(path2024));
}

} // namespace
