// The entry of the real program: single instance across processes, the automatic-start
// argument, the banner, and the clean end on SIGTERM.
#include "bridge/app/entry.h"
#include "bridge/app/window.h"
#include "platform/single_instance.h"
#include "tests/bridge/app/app_fixture.h"
#include "tools/panel_emulator/panel_emulator.h"

#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <thread>

#include <sys/stat.h>

using apptest::BridgeEnv;
using apptest::readFile;
using apptest::waitUntil;
using apptest::writeFile;

namespace {

constexpr const char* kBanner = "------Velmora MSFS RWK version 2.3.9 loaded------\n";
// The banner and the simulator worker's first state line (no simulator runs in these tests).
// Started without the simulator: the off line, and why it cannot be reached (nothing listens
// where a SimConnect client looks without a SimConnect.cfg).
const std::string kStartedLog =
    std::string(kBanner) + "\nMSFS OFF." +
    "\nSimConnect: cannot connect to 127.0.0.1:500 (built-in default): Connection refused";

// skybridge started in the environment's start directory with its own session.
std::unique_ptr<QProcess> startBridge(const BridgeEnv& env, const QStringList& args = {}) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("APPDATA", QString::fromStdString(env.roaming().string()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(env.session().string()));
    environment.insert("SKYBRIDGE_PORTS", QString::fromStdString((env.root() / "ports").string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(QString::fromStdString(env.start().string()));
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(SKYBRIDGE_EXE, args);
    EXPECT_TRUE(process->waitForStarted());
    return process;
}

// The bridge has built its window (the banner is the constructor's first output).
bool started(const BridgeEnv& env, QProcess& p) {
    const auto log = env.settings() / "Velmora_log.txt";
    return waitUntil(
               [&] {
                   return readFile(log).starts_with(kBanner) || p.state() == QProcess::NotRunning;
               },
               std::chrono::seconds(20)) &&
           p.state() == QProcess::Running;
}

// Whether the process has ended (waiting to be reaped), without reaping it.
bool hasEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto close = line.rfind(')');
    return close == std::string::npos || line.compare(close + 1, 3, " Z ") == 0;
}

bool finished(QProcess& p) {
    return waitUntil([&] { return p.state() == QProcess::NotRunning; }, std::chrono::seconds(20));
}

} // namespace

TEST(Entry, OnlyTheSingleArgumentStartupIsAnAutomaticStart) {
    const struct {
        std::vector<std::string> args;
        bool automatic;
    } cases[] = {
        {{"skybridge"}, false},
        {{"skybridge", "startup"}, true},
        {{"skybridge", "startup", "x"}, false},
        {{"skybridge", "x", "startup"}, false},
        {{"skybridge", "Startup"}, false},
        {{"skybridge", "startup,9434,"}, false},
        {{"/opt/a,9434,b/skybridge", "startup"}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(isAutomaticStart(c.args), c.automatic) << c.args.size();
}

TEST(Entry, SecondStartRaisesTheFirstOutOfTheTrayAndExitsMinusOne) {
    BridgeEnv env;
    sky::NamedMutex mutex(kInstanceMutexName);
    ASSERT_TRUE(mutex.valid());
    ASSERT_FALSE(mutex.alreadyExisted());
    MyForm& form = env.window();
    auto beacon = publishWindow();
    ASSERT_TRUE(beacon->listening());
    form.show();
    form.hideToTray();
    ASSERT_FALSE(form.isVisible());
    const auto log = env.settings() / "Velmora_log.txt";
    ASSERT_TRUE(waitUntil([&] { return readFile(log) == kStartedLog; }));

    auto second = startBridge(env);
    ASSERT_TRUE(finished(*second));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 255); // -1
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(minimized, 0);
    // The second start never touched the first one's log.
    EXPECT_EQ(readFile(log), kStartedLog);
}

TEST(Entry, SecondStartWhileTheFirstWindowIsBusyRaisesItOnceFreeWithoutAMessage) {
    BridgeEnv env;
    sky::NamedMutex mutex(kInstanceMutexName);
    MyForm& form = env.window();
    auto beacon = publishWindow();
    form.show();
    form.hideToTray();
    ASSERT_FALSE(form.isVisible());

    auto second = startBridge(env);
    const auto pid = static_cast<pid_t>(second->processId());
    // The window thread busy as during an install, until the second start has ended (or
    // long past the time a second start would wait for it).
    bool endedWhileBusy = false;
    QTimer::singleShot(0, &form, [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!endedWhileBusy && std::chrono::steady_clock::now() < deadline) {
            endedWhileBusy = hasEnded(pid);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    ASSERT_TRUE(finished(*second)); // a second start that showed a message would still run
    EXPECT_TRUE(endedWhileBusy);
    EXPECT_EQ(second->exitCode(), 255); // -1
    EXPECT_TRUE(waitUntil([&] { return form.isVisible(); }));
    EXPECT_EQ(minimized, 0);
}

TEST(Entry, NamedMutexIsFreeAgainWhenItsOwnerEnds) {
    BridgeEnv env;
    {
        sky::NamedMutex first(kInstanceMutexName);
        sky::NamedMutex second(kInstanceMutexName);
        EXPECT_FALSE(first.alreadyExisted());
        EXPECT_TRUE(second.alreadyExisted());
    }
    sky::NamedMutex again(kInstanceMutexName);
    EXPECT_FALSE(again.alreadyExisted());
    EXPECT_TRUE(again.valid());
}

TEST(Entry, AutomaticStartWithAutoStartOffEndsTheProgram) {
    BridgeEnv env;
    writeFile(env.settings() / "auto_start.txt", "0");
    auto bridge = startBridge(env, {"startup"});
    ASSERT_TRUE(finished(*bridge));
    EXPECT_EQ(bridge->exitCode(), 0);
    const std::string log = readFile(env.settings() / "Velmora_log.txt");
    // It may end before its first open attempt, or between the lines of that attempt.
    EXPECT_TRUE(log.starts_with(kBanner) && kStartedLog.starts_with(log)) << log;
}

TEST(Entry, SigtermEndsTheBridgeCleanlyFromTheTray) {
    BridgeEnv env;
    writeFile(env.settings() / "auto_start.txt", "1");
    writeFile(env.settings() / "Velmora_log.txt", "previous run\n");
    auto bridge = startBridge(env, {"startup"});
    // Still running (in the tray) once started: an automatic start with auto start on.
    ASSERT_TRUE(started(env, *bridge));
    EXPECT_FALSE(bridge->waitForFinished(500));
    kill(static_cast<pid_t>(bridge->processId()), SIGTERM);
    ASSERT_TRUE(finished(*bridge));
    EXPECT_EQ(bridge->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(bridge->exitCode(), 0);
}

TEST(Entry, StartupWithASecondArgumentIsAnOrdinaryStart) {
    BridgeEnv env;
    writeFile(env.settings() / "auto_start.txt", "0");
    auto bridge = startBridge(env, {"startup", "again"});
    ASSERT_TRUE(started(env, *bridge));
    EXPECT_FALSE(bridge->waitForFinished(500)); // the window stays open
    kill(static_cast<pid_t>(bridge->processId()), SIGINT);
    ASSERT_TRUE(finished(*bridge));
    EXPECT_EQ(bridge->exitCode(), 0);
}

TEST(Entry, AlreadyRunningMessageWhenTheFirstWindowCannotBeRaised) {
    BridgeEnv env;
    apptest::app();
    sky::NamedMutex first(kInstanceMutexName); // an instance without a published window
    QString title, text;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    answer.start(20);
    raiseRunningInstance();
    EXPECT_EQ(title, "Error");
    EXPECT_EQ(text, "Application is already running\n\nOnly instance open at a time.\n\nPlease "
                    "double check the System Tray.");
}

TEST(Entry, FifoInPlaceOfAnOwnFileCountsAsMissingAndSigtermStillEnds) {
    // Without its saved folder file (or with the 2024 one missing) the window opens on the
    // install page; otherwise on the main page, whose first discovery reaches the panel.
    struct Case {
        const char* file;
        bool mainPage;
    };
    const Case cases[] = {
        {"Velmora_log.txt", true},  {"path.txt", false},      {"path2024.txt", false},
        {"expedstatus.txt", true},  {"auto_start.txt", true}, {"efis_seletor.txt", true},
        {"efis_control.txt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        BridgeEnv env;
        sky::emu::PanelEmulator panel(env.root() / "ports", 1);
        const auto fifo = env.settings() / c.file;
        std::filesystem::remove(fifo);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        auto bridge = startBridge(env);
        // The window is up once it is published; the constructor chose its page before.
        EXPECT_TRUE(waitUntil([] { return sky::FindWindowA(kWindowTitle) != nullptr; },
                              std::chrono::seconds(20)));
        if (c.mainPage) {
            EXPECT_TRUE(panel.waitForCommands(1, std::chrono::seconds(20)));
        }
        kill(static_cast<pid_t>(bridge->processId()), SIGTERM);
        ASSERT_TRUE(finished(*bridge));
        EXPECT_EQ(bridge->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(bridge->exitCode(), 0);
        struct stat st {};
        ASSERT_EQ(stat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)); // left as it was
    }
}
