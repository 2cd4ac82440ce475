// The window under the offscreen platform: layout, page switches, choices and their files,
// tabs, tray, RESET, automatic start, and screenshots for a person to look at.
#include "bridge/app/marshal.h"
#include "bridge/app/settings.h"
#include "bridge/app/sim_worker.h"
#include "bridge/app/start_paths.h"
#include "bridge/app/supervision.h"
#include "bridge/app/widgets.h"
#include "bridge/app/window.h"
#include "tests/bridge/app/app_fixture.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using apptest::BridgeEnv;
using apptest::readFile;
using apptest::waitUntil;
using apptest::writeFile;

namespace {

// Each test builds its own BridgeEnv, writes the saved files it needs, and then calls
// env.window(), which builds the window from that state with the main page up. The order matters:
// a file written after window() would not be there when the saved choices are read. The test then
// drives the window by clicks, signals or the program's global functions, sometimes through
// runOnWorkerThread as a worker would. Results are read from the widgets, from global status
// variables and from the files. The name lists here say which controls belong to which page or
// choice group.
const std::vector<std::string> kCommon = {"movedialog", "Minimize_button", "Close_button", "label6",
                                          "Versionnumber"};
const std::vector<std::string> kInstallPage = {
    "WASM_label1",  "Verify",       "Caution", "install_progress", "Path",         "Install",
    "Fileexplorer", "WindowsStore", "Steam",   "label5",           "radioButton1", "radioButton2",
    "label4",       "label3",       "button1", "textBox1"};
const std::vector<std::string> kMainPage = {"FD",       "Default",   "to_conf",  "LS",
                                            "Reset",    "checkBox1", "AddonLED", "HardwareLED",
                                            "EFIS_LED", "FCU_tab",   "EFIS_tab"};
const std::vector<std::string> kExpedChoices = {"Default", "to_conf", "FD", "LS"};
const std::vector<std::string> kEfisChoices = {"efis_both", "efis_capt", "efis_fo", "efis_def",
                                               "efis_alt"};
// Never shown on either page until something happens (an error, a build date, nothing).
const std::vector<std::string> kNeverAtSwitch = {"label2", "foldernotfound", "firmwareversion"};

// Looks a control up by its Qt object name, hidden or not. An unknown name records a failure
// carrying that name and yields null, so callers that use the result directly rely on the name
// being right.
QWidget* control(MyForm& form, const std::string& name) {
    auto* w = form.findChild<QWidget*>(QString::fromStdString(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Names of the controls that would show, among all named children of the window.
std::set<std::string> shownControls(MyForm& form) {
    std::set<std::string> shown;
    for (auto* w : form.findChildren<QWidget*>()) {
        // findChildren searches the whole tree, including the inner parts that Qt builds inside a
        // text box, such as its viewport and scroll bars. Keeping just the named direct children
        // leaves the controls that a page switch shows or hides.
        if (w->objectName().isEmpty() || w->parentWidget() != &form) continue;
        // isVisibleTo tells whether the control would show if the window did, so this also works
        // in tests that never call show(), where isVisible() would be false throughout.
        if (w->isVisibleTo(&form)) shown.insert(w->objectName().toStdString());
    }
    return shown;
}

// Merges the lists into one sorted set, so a page can be compared for exact equality with
// shownControls() whatever the order of the names. A control left over from another page fails the
// comparison just as a missing one does.
std::set<std::string> setOf(std::initializer_list<const std::vector<std::string>*> lists) {
    std::set<std::string> all;
    for (auto* list : lists) all.insert(list->begin(), list->end());
    return all;
}

// The cast is unchecked, so the name must belong to an ImageButton, as those in kExpedChoices and
// kEfisChoices do.
ImageButton* choice(MyForm& form, const std::string& name) {
    return static_cast<ImageButton*>(control(form, name));
}

} // namespace

// Checks the controls of both pages in one pass without showing the window: a control keeps its
// geometry and text while its page is hidden, and control() finds it all the same.
TEST(WindowLayout, EveryControlAtItsPlaceWithItsText) {
    struct Row {
        const char* name;
        int x, y, w, h;
        // Null leaves the text unchecked, while an empty string demands an empty text.
        const char* text;
    };
    const Row rows[] = {
        {"movedialog", 0, 0, 521, 26, ""},
        {"Minimize_button", 535, 3, 30, 30, ""},
        {"Close_button", 564, 3, 32, 30, ""},
        {"Versionnumber", 0, 315, 150, 26, "Version 2.3.9"},
        {"label2", 470, 130, 14, 16, "1"},
        {"WASM_label1", 0, 114, 596, 30,
         "Velmora RWK will install necessary plugins to your MSFS Community folder."},
        // Caution, Verify and label5 as the installer fills them at start (no install found).
        {"Caution", 0, 138, 596, 20,
         "Caution: Verify the correct Community location or modify before install."},
        {"Verify", 50, 155, 496, 30, "The MSFS community folder can't be found."},
        {"label3", 10, 166, 50, 35, "MSFS 2020"},
        {"WindowsStore", 180, 180, 131, 22, "Windows Store"},
        {"Steam", 352, 180, 72, 22, "Steam"},
        {"Path", 50, 200, 487, 32, nullptr},
        {"Fileexplorer", 546, 200, 39, 32, "..."},
        {"label5", 50, 233, 496, 20, "The MSFS community folder can't be found."},
        {"label4", 10, 238, 50, 35, "MSFS 2024"},
        {"radioButton1", 180, 253, 131, 22, "Windows Store"},
        {"radioButton2", 352, 253, 72, 22, "Steam"},
        {"textBox1", 50, 273, 487, 32, nullptr},
        {"button1", 546, 273, 39, 32, "..."},
        {"install_progress", 150, 310, 360, 23, nullptr},
        {"Install", 518, 310, 68, 23, "Install"},
        {"FCU_tab", 0, 105, 190, 31, ""},
        {"EFIS_tab", 190, 105, 190, 31, ""},
        {"Default", 26, 176, 22, 22, ""},
        {"to_conf", 26, 210, 22, 22, ""},
        {"FD", 26, 243, 22, 22, ""},
        {"LS", 26, 275, 22, 22, ""},
        {"efis_both", 24, 168, 22, 22, ""},
        {"efis_capt", 125, 168, 22, 22, ""},
        {"efis_fo", 268, 168, 22, 22, ""},
        {"efis_def", 24, 238, 22, 22, ""},
        {"efis_alt", 170, 238, 22, 22, ""},
        {"HardwareLED", 524, 140, 22, 22, ""},
        {"EFIS_LED", 524, 174, 22, 22, ""},
        {"AddonLED", 524, 208, 22, 22, ""},
        {"Reset", 419, 241, 138, 62, ""},
        {"firmwareversion", 106, 315, 274, 26, "FCU Firmware build date: "},
    };
    BridgeEnv env;
    MyForm& form = env.window();
    EXPECT_EQ(form.size(), QSize(597, 335));
    EXPECT_EQ(form.windowTitle(), "Velmora MSFS 2020 2024 RWK");
    EXPECT_EQ(form.objectName(), "MyForm");
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    for (const auto& row : rows) {
        QWidget* w = control(form, row.name);
        EXPECT_EQ(w->geometry(), QRect(row.x, row.y, row.w, row.h)) << row.name;
        if (row.text == nullptr) continue;
        // Reading the text as a Qt property serves labels and buttons alike without a cast to each
        // type. A widget with no such property gives an empty string, which matches the rows that
        // expect "".
        QString text = w->property("text").toString();
        EXPECT_EQ(text.toStdString(), row.text) << row.name;
    }
    // Controls sized to their texts keep their place.
    EXPECT_EQ(control(form, "label6")->pos(), QPoint(433, 59));
    EXPECT_EQ(control(form, "checkBox1")->pos(), QPoint(430, 308));
    // The words are joined by non-breaking spaces (U+00A0). They look like ordinary spaces, but a
    // text written with ordinary ones would not compare equal.
    EXPECT_EQ(form.foldernotfound->text(), QString::fromUtf8("Folder\u00a0not\u00a0found."));
    EXPECT_EQ(form.checkBox1->text(), "Auto Start RWK");
    EXPECT_EQ(form.notifyIcon1->toolTip(), "Velmora MSFS 2020/2024 RWK");
    ASSERT_EQ(form.contextMenuStrip1->actions().size(), 1);
    EXPECT_EQ(form.quitToolStripMenuItem->text(), "Quit");
}

TEST(WindowLayout, FolderBoxesShowNoScrollBarWhateverThePathsLength) {
    BridgeEnv env;
    MyForm& form = env.window();
    // A scroll bar's isVisible() is true just when its parents are on screen too. Without show()
    // and the switch to the install page, the checks below would pass even for a box that had
    // scroll bars.
    form.show();
    showInstallPageFromWorker();
    std::string longPath = "/home/pilot/.local/share/Steam/steamapps/compatdata/Community";
    while (longPath.size() < 300) longPath += "/Velmora_folder";
    // The starting path has 61 characters and grows by 15 a round, so sixteen rounds give 301, and
    // the cut brings it to exactly 300.
    longPath.resize(300);
    for (const std::string& path : {std::string("/games/MSFS/Community"), longPath}) {
        for (QPlainTextEdit* box : {form.Path, form.textBox1}) {
            box->setPlainText(QString::fromStdString(path));
            box->moveCursor(QTextCursor::End); // a user typing at its end
            // Lets pending layout and scroll range updates run, so that a scroll bar brought on by
            // the new text would be up before it is looked for.
            QApplication::processEvents();
            const std::string name = box->objectName().toStdString();
            EXPECT_EQ(box->size(), QSize(487, 32)) << name;
            EXPECT_FALSE(box->verticalScrollBar()->isVisible()) << name << " " << path.size();
            EXPECT_FALSE(box->horizontalScrollBar()->isVisible()) << name << " " << path.size();
            EXPECT_EQ(box->toPlainText().toStdString(), path) << name; // nothing cut off
        }
    }
}

TEST(WindowPages, MainAndInstallPageShowExactlyTheirControls) {
    BridgeEnv env;
    MyForm& form = env.window(); // the hand-over shows the main page
    EXPECT_EQ(shownControls(form), setOf({&kCommon, &kMainPage}));
    EXPECT_EQ(form.background(), Picture::FCU_bkg);

    // Left from the EFIS tab: the main page comes back on its FCU tab.
    EFIS_connected = 1;
    // Leaves the EFIS tab open on purpose. When the main page returns later, a switch that merely
    // restored the old state would show the efis choices and fail the exact comparison with
    // kMainPage.
    form.EFIS_tab->click();
    // The install-page switch comes from the simulator worker's thread.
    apptest::runOnWorkerThread(showInstallPageFromWorker);
    EXPECT_EQ(shownControls(form), setOf({&kCommon, &kInstallPage}));
    EXPECT_EQ(form.background(), Picture::Blankpage);
    EXPECT_TRUE(form.Install->isEnabled());
    // The page must come up ready for a new installation, with the button enabled and the progress
    // bar at zero.
    EXPECT_EQ(form.install_progress->value(), 0);
    // Nothing detected: no store chosen and the hint in the 2020 box.
    EXPECT_EQ(MSFSversiondetected, 3);
    EXPECT_EQ(form.Verify->text(), "The MSFS community folder can't be found.");
    EXPECT_FALSE(form.Steam->isChecked() || form.WindowsStore->isChecked());

    // Back to the main page: the workers resume, none starts twice.
    MSFSstartloop = 0;
    // Both loop flags are cleared first, so the 1 read from each after changetoscreentwo() must
    // have been set by that call and cannot be left from before.
    SERIALstartloop = 0;
    form.changetoscreentwo();
    EXPECT_EQ(shownControls(form), setOf({&kCommon, &kMainPage}));
    EXPECT_EQ(EFIS_tab_status, 0);
    EXPECT_EQ(form.background(), Picture::FCU_bkg);
    EXPECT_EQ(MSFSstartloop, 1);
    EXPECT_EQ(SERIALstartloop, 1);
    for (const auto& name : kNeverAtSwitch) EXPECT_FALSE(control(form, name)->isVisibleTo(&form));
}

// With both stores found, the Windows Store wins: the first case expects code 0, the store button
// checked and /ms/Community in the box, although the Steam path was offered as well. The hint in
// Caution is the same in each case.
TEST(WindowPages, PathvisibleProposesWhatTheInstallerDetected) {
    struct Case {
        bool steam, store;
        int detected;
        const char* verify;
        bool steamChecked, storeChecked;
        const char* path;
    };
    const Case cases[] = {
        {true, true, 0, "Steam and Windows Store are detected.", false, true, "/ms/Community"},
        {false, true, 1, "Windows Store Version is detected.", false, true, "/ms/Community"},
        {true, false, 2, "Steam Version is detected.", true, false, "/steam/Community"},
    };
    BridgeEnv env;
    MyForm& form = env.window();
    for (const auto& c : cases) {
        // Replaces the real search for installed copies with fixed answers, so the result does not
        // depend on what the machine has.
        setCommunityDetectionSource([&] {
            return CommunityDetection{c.steam, c.store, "/steam/Community", "/ms/Community"};
        });
        Pathvisible();
        EXPECT_EQ(MSFSversiondetected, c.detected);
        EXPECT_EQ(form.Verify->text().toStdString(), c.verify);
        EXPECT_EQ(form.Caution->text().toStdString(),
                  "Caution: Verify the correct Community location or modify before install.");
        EXPECT_EQ(form.Steam->isChecked(), c.steamChecked);
        EXPECT_EQ(form.WindowsStore->isChecked(), c.storeChecked);
        EXPECT_EQ(form.Path->toPlainText().toStdString(), c.path);
    }
    // The last source still refers to the loop's case, which is gone by now. Setting an empty one
    // keeps later code from calling it.
    setCommunityDetectionSource({});
}

TEST(WindowPages, CarrierLabelNeverShowsWhateverItsText) {
    BridgeEnv env;
    MyForm& form = env.window();
    form.show();
    apptest::runOnWorkerThread([] {
        trayRequest();
        trayRequest();
        miniupdate("anything");
    });
    // The tray requests have hidden the whole window, so isVisible() would be false for any
    // control. isVisibleTo shows that the label itself is hidden, even though it took the new
    // text.
    EXPECT_FALSE(form.label2->isVisibleTo(&form));
    EXPECT_EQ(form.label2->text(), "anything");
}

TEST(WindowChoices, EachChoiceWritesItsFileAndValue) {
    struct Case {
        const char* name;
        // File and setting are held by address because the table is built before env. A copied
        // path would be the one from before the environment was set up, not the one the window
        // writes to.
        std::filesystem::path* file;
        std::atomic<std::int32_t>* setting;
        int value;
        std::vector<std::string> sameSet;
    };
    const std::vector<std::string> exped = kExpedChoices;
    const std::vector<std::string> side = {"efis_both", "efis_capt", "efis_fo"};
    const std::vector<std::string> selector = {"efis_def", "efis_alt"};
    // Each group ends with its choice of value 0, so 0 has to replace a nonzero value in both the
    // file and the setting. For instance, to_conf leaves 3 and Default must then bring it to 0.
    const Case cases[] = {
        {"FD", &expedpath, &EXPEDSTATUS, 1, exped},
        {"LS", &expedpath, &EXPEDSTATUS, 2, exped},
        {"to_conf", &expedpath, &EXPEDSTATUS, 3, exped},
        {"Default", &expedpath, &EXPEDSTATUS, 0, exped},
        {"efis_capt", &efis_cpath, &efis_c_status, 1, side},
        {"efis_fo", &efis_cpath, &efis_c_status, 2, side},
        {"efis_both", &efis_cpath, &efis_c_status, 0, side},
        {"efis_alt", &efis_spath, &efis_s_status, 1, selector},
        {"efis_def", &efis_spath, &efis_s_status, 0, selector},
    };
    BridgeEnv env;
    MyForm& form = env.window();
    for (const auto& c : cases) {
        choice(form, c.name)->click();
        EXPECT_EQ(readFile(*c.file), std::to_string(c.value)) << c.name;
        EXPECT_EQ(*c.setting, c.value) << c.name;
        // The choices of a group exclude each other: after a click the clicked button alone
        // carries the picture, and its neighbours must have lost theirs.
        for (const auto& other : c.sameSet)
            EXPECT_EQ(choice(form, other)->hasImage(), other == c.name) << c.name << " " << other;
    }
}

TEST(WindowChoices, SelectorAndEfisSideRequestsForTheSimulatorWorker) {
    BridgeEnv env;
    MyForm& form = env.window();
    choice(form, "efis_alt")->click();
    EXPECT_EQ(s_changed, 1);
    // Cleared by hand so that the second 1 can come from nothing but the click on efis_def. Both
    // directions of the selector must raise the request.
    s_changed = 0;
    choice(form, "efis_def")->click();
    EXPECT_EQ(s_changed, 1);

    // Both sides with no simulator session only stores the value.
    choice(form, "efis_capt")->click();
    choice(form, "efis_both")->click();
    EXPECT_EQ(EFIS_both_requested, 0);
    // Moves the choice away from efis_both, so that the next click on it is a real change. With
    // MSFSON at 1 that same click now raises the request, where before it just stored the value.
    choice(form, "efis_fo")->click();
    MSFSON = 1;
    choice(form, "efis_both")->click();
    EXPECT_EQ(EFIS_both_requested, 1);
}

TEST(WindowChoices, AutoStartBoxKeepsItsFile) {
    BridgeEnv env;
    // The trailing newline marks the original file. Reading back "1" without it later proves that
    // the file was written anew and not simply left alone.
    writeFile(auto_path_s, "1\n");
    MyForm& form = env.window();
    EXPECT_TRUE(form.checkBox1->isChecked());
    EXPECT_EQ(autostart, 1);
    EXPECT_EQ(readFile(auto_path_s), "1"); // checking the box wrote it back
    form.checkBox1->click();
    EXPECT_EQ(autostart, 0);
    EXPECT_EQ(readFile(auto_path_s), "0");
    form.checkBox1->click();
    EXPECT_EQ(readFile(auto_path_s), "1");
}

TEST(WindowChoices, UnreadableAutoStartMeansOff) {
    // Each content gets a fresh environment and window, because the file is read while the window
    // is built. Text, an empty file and a number other than 1 all count as off.
    for (const char* content : {"abc", "", "2"}) {
        BridgeEnv env;
        writeFile(auto_path_s, content);
        MyForm& form = env.window();
        EXPECT_FALSE(form.checkBox1->isChecked()) << content;
        EXPECT_EQ(readFile(auto_path_s), content); // an unchecked box writes nothing
    }
}

TEST(WindowChoices, SavedExpedChoiceIsSelectedWhenTheMainPageShows) {
    BridgeEnv env;
    writeFile(expedpath, "2");
    MyForm& form = env.window();
    EXPECT_EQ(EXPEDSTATUS, 2);
    EXPECT_TRUE(form.LS->isChecked());
    for (const auto& name : kExpedChoices)
        EXPECT_EQ(choice(form, name)->hasImage(), name == "LS") << name;
}

// The choices stand for 0 to 3, so 7 matches none of them. The value is neither corrected nor
// replaced: the setting keeps 7, no button gets the picture, and the file stays as it was.
TEST(WindowChoices, OutOfRangeSavedValueSelectsNothing) {
    BridgeEnv env;
    writeFile(expedpath, "7");
    MyForm& form = env.window();
    EXPECT_EQ(EXPEDSTATUS, 7);
    for (const auto& name : kExpedChoices) EXPECT_FALSE(choice(form, name)->hasImage()) << name;
    EXPECT_EQ(readFile(expedpath), "7");
}

// The tab still switches without the module: the status becomes 1 and the background changes, but
// the choices of both tabs stay hidden.
TEST(WindowTabs, EfisTabWithoutModuleShowsNoChoiceAtAll) {
    BridgeEnv env;
    MyForm& form = env.window();
    EFIS_connected = 0;
    form.EFIS_tab->click();
    EXPECT_EQ(EFIS_tab_status, 1);
    EXPECT_EQ(form.background(), Picture::label1);
    for (const auto& name : setOf({&kExpedChoices, &kEfisChoices}))
        EXPECT_FALSE(control(form, name)->isVisibleTo(&form)) << name;
}

TEST(WindowTabs, TabsShowTheStoredChoicesAndWriteNothing) {
    BridgeEnv env;
    writeFile(efis_spath, "1");
    writeFile(efis_cpath, "2");
    writeFile(expedpath, "3");
    MyForm& form = env.window();
    // The values are already loaded, so the files can go. Any write during the tab switches would
    // create one again, and the check at the end looks for just that. The pictures must therefore
    // come from the stored values: 1 is efis_alt, 2 is efis_fo and 3 is to_conf.
    for (auto* p : {&expedpath, &efis_spath, &efis_cpath}) std::filesystem::remove(*p);

    EFIS_connected = 1;
    form.EFIS_tab->click();
    for (const auto& name : kEfisChoices) EXPECT_TRUE(control(form, name)->isVisibleTo(&form));
    for (const auto& name : kExpedChoices) EXPECT_FALSE(control(form, name)->isVisibleTo(&form));
    EXPECT_TRUE(form.efis_alt->hasImage() && form.efis_alt->isChecked());
    EXPECT_TRUE(form.efis_fo->hasImage() && form.efis_fo->isChecked());
    EXPECT_FALSE(form.efis_def->hasImage() || form.efis_both->hasImage());

    form.FCU_tab->click();
    EXPECT_EQ(EFIS_tab_status, 0);
    EXPECT_EQ(form.background(), Picture::FCU_bkg);
    for (const auto& name : kEfisChoices) EXPECT_FALSE(control(form, name)->isVisibleTo(&form));
    for (const auto& name : kExpedChoices) EXPECT_TRUE(control(form, name)->isVisibleTo(&form));
    EXPECT_TRUE(form.to_conf->hasImage());
    for (auto* p : {&expedpath, &efis_spath, &efis_cpath})
        EXPECT_FALSE(std::filesystem::exists(*p));
}

TEST(WindowButtons, ResetDarkensTheLampsAndAsksForAFreshStart) {
    BridgeEnv env;
    MyForm& form = env.window();
    form.setLamp(Lamp::HardwareLED, true);
    form.setLamp(Lamp::AddonLED, true);
    // Emitting the signals one at a time instead of clicking holds the button down between them,
    // so its pressed picture and the effects of the press can be checked before the release.
    form.Reset->pressed();
    EXPECT_FALSE(form.lampGreen(Lamp::HardwareLED) || form.lampGreen(Lamp::EFIS_LED) ||
                 form.lampGreen(Lamp::AddonLED));
    EXPECT_TRUE(form.Reset->hasImage());
    EXPECT_EQ(old_aircraft, 999);
    EXPECT_EQ(hardwarecheckfail, 2);
    EXPECT_EQ(resetDISPLAY_requested, 1);
    form.Reset->released();
    EXPECT_FALSE(form.Reset->hasImage());
}

TEST(WindowButtons, DraggingTheTitleStripMovesTheWindow) {
    BridgeEnv env;
    MyForm& form = env.window();
    form.show();
    form.move(100, 100);
    // The press at global (120, 110) lies 20 right of and 10 below the window's corner at (100,
    // 100). Moving to (320, 260) is a step of 200 and 150, which puts the window at (300, 250).
    // The later move to (400, 400) comes after the release and must change nothing.
    const QPointF local(20, 10);
    QMouseEvent press(QEvent::MouseButtonPress, local, QPointF(120, 110), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.movedialog, &press);
    QMouseEvent move(QEvent::MouseMove, local, QPointF(320, 260), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(form.movedialog, &move);
    EXPECT_EQ(form.pos(), QPoint(300, 250));
    QMouseEvent release(QEvent::MouseButtonRelease, local, QPointF(320, 260), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form.movedialog, &release);
    QMouseEvent after(QEvent::MouseMove, local, QPointF(400, 400), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(form.movedialog, &after);
    EXPECT_EQ(form.pos(), QPoint(300, 250));
}

TEST(WindowTray, MinimiseGoesToTheTrayAndALeftClickBringsItBack) {
    BridgeEnv env;
    MyForm& form = env.window();
    form.show();
    form.Minimize_button->pressed();
    EXPECT_TRUE(form.Minimize_button->hasImage());
    form.Minimize_button->released();
    EXPECT_FALSE(form.Minimize_button->hasImage());
    EXPECT_EQ(minimized, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.balloonsShown(), 1);

    emit form.notifyIcon1->activated(QSystemTrayIcon::Context); // the menu, nothing else
    EXPECT_FALSE(form.isVisible());
    emit form.notifyIcon1->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(minimized, 0);
}

TEST(WindowTray, WorkerTrayRequestsHideAndShowTheBalloonEachTime) {
    BridgeEnv env;
    MyForm& form = env.window();
    form.show();
    apptest::runOnWorkerThread(trayRequest);
    EXPECT_EQ(form.balloonsShown(), 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(minimized, 1);
    // The window is already hidden, yet the second request must show the balloon again and take
    // the count from 1 to 2.
    apptest::runOnWorkerThread(trayRequest);
    EXPECT_EQ(form.balloonsShown(), 2);
    EXPECT_FALSE(form.isVisible());
}

TEST(WindowStart, AutomaticStartWithAutoStartOnGoesToTheTray) {
    BridgeEnv env;
    writeFile(auto_path_s, "1");
    // Marks the start as automatic. The plain start test has the same saved "1" but leaves out
    // this call, and there the window stays open.
    startupset();
    MyForm& form = env.window();
    bool closed = false;
    // Connected before show(), since the closing would follow from showing the window and a later
    // connection could miss it.
    QObject::connect(&form, &MyForm::closed, [&] { closed = true; });
    form.show();
    ASSERT_TRUE(waitUntil([&] { return form.balloonsShown() == 1; }));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(minimized, 1);
    EXPECT_FALSE(closed);
}

TEST(WindowStart, AutomaticStartWithAutoStartOffCloses) {
    BridgeEnv env;
    writeFile(auto_path_s, "0");
    startupset();
    MyForm& form = env.window();
    bool closed = false;
    QObject::connect(&form, &MyForm::closed, [&] { closed = true; });
    form.show();
    ASSERT_TRUE(waitUntil([&] { return closed; }));
}

TEST(WindowStart, PlainStartShowsTheWindowWhateverAutoStart) {
    BridgeEnv env;
    writeFile(auto_path_s, "1");
    MyForm& form = env.window();
    form.show();
    // The condition is never true, so this simply runs for 100 ms and gives a delayed move to the
    // tray the time to happen before the checks.
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.balloonsShown(), 0);
}

TEST(WindowClose, CloseButtonAndClosedEventEndTheWindowOnce) {
    BridgeEnv env;
    MyForm& form = env.window();
    int closedCount = 0;
    QObject::connect(&form, &MyForm::closed, [&] { ++closedCount; });
    form.show();
    form.Close_button->pressed();
    EXPECT_TRUE(form.Close_button->hasImage());
    form.Close_button->released();
    EXPECT_FALSE(form.isVisible());
    // The window is already closed by the button. Closing it again must not emit closed a second
    // time.
    form.close();
    EXPECT_EQ(closedCount, 1);
}

namespace {

// The worker's box among the window's top-level widgets, once it shows.
QMessageBox* shownBox() {
    // Hidden boxes are passed over, so null means that no question is on screen. The test below
    // relies on this both to wait for the box and to see that it has gone.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible())
            return box;
    return nullptr;
}

} // namespace

TEST(WindowMessages, WorkerPromptWaitsForTheAnswerWithoutHoldingTheWindow) {
    using Answer = std::optional<QMessageBox::StandardButton>;
    const struct {
        const char* how;
        // How the question ends in this case. It runs on the window's thread while the worker is
        // still waiting inside askFromWorker.
        std::function<void(MyForm&, QMessageBox&)> leave;
        Answer expected;
    } cases[] = {
        {"Yes", [](MyForm&, QMessageBox& box) { box.button(QMessageBox::Yes)->click(); },
         QMessageBox::Yes},
        {"No", [](MyForm&, QMessageBox& box) { box.button(QMessageBox::No)->click(); },
         QMessageBox::No},
        // The box's own close means No, as its Escape does.
        {"box closed", [](MyForm&, QMessageBox& box) { box.close(); }, QMessageBox::No},
        // The window closing takes the box down: the worker gets no answer at all.
        {"window closed", [](MyForm& form, QMessageBox&) { form.close(); }, std::nullopt},
    };
    for (const auto& c : cases) {
        BridgeEnv env;
        MyForm& form = env.window();
        form.show();
        QString shownText;
        // The starting values are the failing ones. If the timer never found a box, modal would
        // stay true and windowWorked false, and the checks would report it.
        bool modal = true;
        bool windowWorked = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QMessageBox* box = shownBox();
            if (box == nullptr) return;
            // Stopped before anything else, so that events handled during the clicks below cannot
            // start this handler a second time.
            answer.stop();
            shownText = box->text();
            // Looks at the box's own flag and also for any other modal widget, since either would
            // keep the user from the window.
            modal = box->isModal() || QApplication::activeModalWidget() != nullptr;
            form.EFIS_tab->click(); // the window goes on meanwhile
            windowWorked = EFIS_tab_status == 1;
            c.leave(form, *box);
        });
        answer.start(20);
        // No case expects Ok, so a result that was never assigned cannot pass for an answer.
        Answer result = QMessageBox::Ok;
        apptest::runOnWorkerThread([&] {
            result = askFromWorker("Do you want to select the community directory again?.",
                                   "Velmora WASM plugin not detected",
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning);
        });
        EXPECT_EQ(result, c.expected) << c.how;
        EXPECT_EQ(shownText, "Do you want to select the community directory again?.") << c.how;
        EXPECT_FALSE(modal) << c.how;
        EXPECT_TRUE(windowWorked) << c.how;
        // The worker may have its answer before the box is off the screen, so its going is waited
        // for.
        EXPECT_TRUE(waitUntil([] { return shownBox() == nullptr; })) << c.how;
    }
}

TEST(WindowLayout, TextsUseTheStandInFontWhereTheOriginalIsMissing) {
    BridgeEnv env;
    MyForm& form = env.window();
    // QFontInfo reports the font that Qt really found, whereas font() gives what was asked for.
    // That is why the family is checked here and the size on the requested font.
    const QFontInfo info(form.WASM_label1->font());
    // The original font where it is installed, else the metric-compatible stand-in.
    const QString expected = QFontDatabase::hasFamily(kWindowFontFamily)
                                 ? QString(kWindowFontFamily)
                                 : QStringLiteral("Liberation Sans");
    EXPECT_EQ(info.family(), expected);
    EXPECT_NEAR(form.WASM_label1->font().pointSizeF(), 10.2, 0.01);
}
