// A worker's prompt holds only the worker that asked.  With one open, the window's tabs and
// title buttons answer real clicks, the box stays up while the window is in the tray, and
// closing the program (close button or the tray's Quit) darkens the panel once and leaves the
// question unanswered: the asking worker does nothing afterwards.
#include "bridge/app/sim_worker.h"
#include "bridge/app/supervision.h"
#include "bridge/app/widgets.h"
#include "bridge/app/window.h"
#include "bridge/sim/dispatch_core.h"
#include "tests/bridge/app/worker_fixture.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTest>

#include <algorithm>

using apptest::waitUntil;
using apptest::WorkerTest;

namespace {

constexpr auto kLong = std::chrono::seconds(30);

const std::vector<std::string> kPanelOff = {"g,", "p,", "u,", "l,", "r,", "e,", "t,", "c,", "<,"};

enum class Asker { Supervision, Simulator };
enum class Closer { CloseButton, TrayQuit };

struct PromptCase {
    const char* name;
    Asker asker;
    Closer closer;
};

QMessageBox* openBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible())
            return box;
    return nullptr;
}

// A left click where a user clicks: through the window system, which holds back input from a
// window that a modal one blocks.
void userClick(QWidget* target, QPoint at) {
    QWidget* top = target->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, target->mapTo(top, at));
}

void userClick(QWidget* target) {
    userClick(target, target->rect().center());
}

class WorkerPrompt : public WorkerTest, public ::testing::WithParamInterface<PromptCase> {
  protected:
    // Shows the window and brings up the asker's prompt, left open.
    void openPrompt(Asker asker) {
        boxes.setAnswer([](const QString&) { return QMessageBox::NoButton; });
        if (asker == Asker::Supervision) {
            panel->setBuildDate("20240101"); // old firmware: the uploader prompt
        } else {
            panel->setBuildDate("20250101");
        }
        form = &start();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        if (asker == Asker::Simulator) {
            startSimulatorFile("stock-a20n-2024.json", false);
            ASSERT_TRUE(waitUntil([] { return MSFSON == 1; }, kLong));
            sim->simStart(); // a second SimStart arms the add-on presence check
        }
        const QString caption = asker == Asker::Supervision ? "Firmware update required"
                                                            : "Velmora WASM plugin not detected";
        ASSERT_TRUE(waitUntil([&] { return boxes.count(caption) == 1; }, kLong)) << log();
        // What the panel showed before the question does not count: from here on only the
        // program's end may darken it.
        panel->clearReceived();
    }

    void closeTheProgram(Closer closer) {
        if (closer == Closer::CloseButton) {
            userClick(form->Close_button);
            return;
        }
        QMenu* menu = form->contextMenuStrip1; // what a right click on the tray icon opens
        menu->popup(QPoint(300, 300));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        userClick(menu, menu->actionGeometry(form->quitToolStripMenuItem).center());
    }

    // The panel's commands of the shutdown kind, in the order they came.
    std::vector<std::string> panelOffCommands() const {
        std::vector<std::string> out;
        for (const auto& text : panelTexts())
            if (std::find(kPanelOff.begin(), kPanelOff.end(), text) != kPanelOff.end())
                out.push_back(text);
        return out;
    }

    MyForm* form = nullptr;
};

TEST_P(WorkerPrompt, WindowWorksAroundTheOpenPromptAndClosingLeavesItUnanswered) {
    const PromptCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(openPrompt(c.asker));
    int closedCount = 0;
    QObject::connect(form, &MyForm::closed, [&] { ++closedCount; });

    // The tabs and the title buttons answer while the question waits.
    userClick(form->EFIS_tab);
    EXPECT_EQ(EFIS_tab_status, 1);
    userClick(form->FCU_tab);
    EXPECT_EQ(EFIS_tab_status, 0);
    userClick(form->Minimize_button);
    EXPECT_EQ(minimized, 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_NE(openBox(), nullptr); // still there to be answered from the tray
    emit form->notifyIcon1->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(form->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));

    ASSERT_NO_FATAL_FAILURE(closeTheProgram(c.closer));
    ASSERT_TRUE(waitUntil([&] { return closedCount == 1; }));
    EXPECT_TRUE(waitUntil([] { return openBox() == nullptr; }));
    ASSERT_TRUE(panel->waitForCommands(1, kLong)) << log();
    // Time for a worker that took the box's going for an answer to act on it.
    waitUntil([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_EQ(panelOffCommands(), kPanelOff);
    EXPECT_EQ(panelTexts().back(), "<,"); // nothing reached the panel after it went dark
    EXPECT_EQ(closedCount, 1);
    // An answer of No would have marked the date handled or let the add-on go.
    if (c.asker == Asker::Supervision) {
        EXPECT_EQ(builddate, 20240101);
    } else {
        EXPECT_EQ(WASM_ignore, 0);
        EXPECT_EQ(logCount("IGNORED WASM WARNING"), 0);
        EXPECT_EQ(logCount("RE-INSTALL WASM FOLDER"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, WorkerPrompt,
    ::testing::Values(PromptCase{"FirmwareCloseButton", Asker::Supervision, Closer::CloseButton},
                      PromptCase{"FirmwareTrayQuit", Asker::Supervision, Closer::TrayQuit},
                      PromptCase{"AddonCloseButton", Asker::Simulator, Closer::CloseButton},
                      PromptCase{"AddonTrayQuit", Asker::Simulator, Closer::TrayQuit}),
    [](const ::testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

} // namespace
