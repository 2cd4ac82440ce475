// The first discovery and the shutdown sequence against the panel emulator: the panel goes
// dark with its nine commands in order, once, whichever way the window closes.
#include "bridge/app/supervision.h"
#include "bridge/app/widgets.h"
#include "bridge/app/window.h"
#include "tests/bridge/app/app_fixture.h"
#include "tools/panel_emulator/panel_emulator.h"

#include <QAction>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using apptest::BridgeEnv;
using apptest::waitUntil;
using sky::emu::PanelEmulator;

namespace {

const std::vector<std::string> kPanelOff = {"g,", "p,", "u,", "l,", "r,", "e,", "t,", "c,", "<,"};

// What the panel received apart from the supervision worker's requests ("C," and "9,"),
// which run on their own period beside everything else.
std::vector<std::string> texts(const PanelEmulator& panel) {
    std::vector<std::string> out;
    for (const auto& c : panel.commands())
        if (c.text() != "C," && c.text() != "9,") out.push_back(c.text());
    return out;
}

// The panel's commands once it has had time to receive anything that might follow.
std::vector<std::string> settledTexts(const PanelEmulator& panel, std::size_t expected) {
    panel.waitForCommands(expected, std::chrono::seconds(10));
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    return texts(panel);
}

// Fills the line towards the panel until it holds no more, as a panel that stopped reading
// leaves it after a long session: one byte that the panel passes over, many times.
void fillLine(const PanelEmulator& panel) {
    const int fd = open(panel.entry().c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string filler(512, ',');
    while (write(fd, filler.data(), filler.size()) > 0) {
    }
    close(fd);
}

} // namespace

TEST(PanelShutdown, CloseButtonDarkensThePanelOnceThenTheClosedEventSendsNothing) {
    BridgeEnv env;
    PanelEmulator panel(env.root() / "ports", 3);
    panel.setEfisModule(false);
    MyForm& form = env.window(); // the main page runs the first discovery
    EXPECT_EQ(connectedPort, 3);
    EXPECT_EQ(hardwareconnected, 1);
    EXPECT_TRUE(form.lampGreen(Lamp::HardwareLED));
    EXPECT_FALSE(form.lampGreen(Lamp::EFIS_LED));
    panel.clearReceived();

    form.show();
    form.Close_button->pressed();
    form.Close_button->released();
    form.close(); // the closed event again
    EXPECT_EQ(settledTexts(panel, kPanelOff.size()), kPanelOff);
    EXPECT_EQ(hardwareconnected, 0);
}

TEST(PanelShutdown, TrayQuitDarkensThePanel) {
    BridgeEnv env;
    PanelEmulator panel(env.root() / "ports", 1);
    MyForm& form = env.window();
    EXPECT_TRUE(form.lampGreen(Lamp::EFIS_LED)); // the module answered 956
    panel.clearReceived();
    form.hideToTray();
    form.quitToolStripMenuItem->trigger();
    EXPECT_EQ(settledTexts(panel, kPanelOff.size()), kPanelOff);
}

TEST(PanelShutdown, NothingIsSentWithoutAConnectedPanel) {
    BridgeEnv env;
    PanelEmulator panel(env.root() / "ports", 2);
    panel.setFirmware(sky::emu::Firmware::Newer);
    MyForm& form = env.window();
    EXPECT_EQ(connectedPort, 600);
    EXPECT_EQ(hardwareconnected, 0);
    EXPECT_FALSE(form.lampGreen(Lamp::HardwareLED));
    panel.clearReceived();
    form.close();
    waitUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_TRUE(texts(panel).empty());
}

// Starts skybridge as its own process, offscreen, in the environment's folders.
static void startBridge(QProcess& bridge, const BridgeEnv& env) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("APPDATA", QString::fromStdString(env.roaming().string()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(env.session().string()));
    environment.insert("SKYBRIDGE_PORTS", QString::fromStdString((env.root() / "ports").string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    bridge.setProcessEnvironment(environment);
    bridge.setWorkingDirectory(QString::fromStdString(env.start().string()));
    bridge.setProcessChannelMode(QProcess::ForwardedChannels);
    bridge.start(SKYBRIDGE_EXE, {});
}

TEST(PanelShutdown, SigtermDarkensThePanelAndEndsTheProgram) {
    BridgeEnv env;
    PanelEmulator panel(env.root() / "ports", 4);
    QProcess bridge;
    startBridge(bridge, env);
    ASSERT_TRUE(bridge.waitForStarted());
    // The discovery's check reached the panel; the panel is taken once its answer is read.
    ASSERT_TRUE(panel.waitForCommands(1, std::chrono::seconds(20)));
    panel.clearReceived();
    kill(static_cast<pid_t>(bridge.processId()), SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return bridge.state() == QProcess::NotRunning; },
                          std::chrono::seconds(20)));
    EXPECT_EQ(bridge.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(bridge.exitCode(), 0);
    EXPECT_EQ(texts(panel), kPanelOff);
}

TEST(PanelShutdown, SigtermEndsTheProgramWhileThePanelStallsAndItGoesDarkOnceItReads) {
    BridgeEnv env;
    PanelEmulator panel(env.root() / "ports", 4);
    QProcess bridge;
    startBridge(bridge, env);
    ASSERT_TRUE(bridge.waitForStarted());
    // Connected: the supervision worker's first requests came after the discovery's check.
    ASSERT_TRUE(panel.waitForCommands(3, std::chrono::seconds(20)));

    panel.setReading(false);
    fillLine(panel);
    panel.clearReceived();
    kill(static_cast<pid_t>(bridge.processId()), SIGTERM);
    // Ended while the panel still takes nothing (a write into the full line used to wait for
    // the panel for as long as it stalled).
    const bool endedDuringTheStall =
        waitUntil([&] { return bridge.state() == QProcess::NotRunning; }, std::chrono::seconds(10));
    panel.setReading(true);
    ASSERT_TRUE(endedDuringTheStall);
    EXPECT_EQ(bridge.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(bridge.exitCode(), 0);
    // What the panel had not taken was dropped, all but what the line itself holds; the
    // commands that darken it come last.
    ASSERT_TRUE(waitUntil([&] { return panel.display().linkClosed == 1; }));
    const auto got = texts(panel);
    ASSERT_GE(got.size(), kPanelOff.size());
    EXPECT_EQ(std::vector<std::string>(got.end() - static_cast<long>(kPanelOff.size()), got.end()),
              kPanelOff);
}
