// The real program: one instance per session, a second start refused with -1.
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tests/uploader/uploader_fixture.h"

namespace {

namespace fs = std::filesystem;
using fwtest::waitUntil;

class Entry : public fwtest::UploaderTest {
  protected:
    // fwloader started in its folder with this test's session, ports and roaming folder.
    std::unique_ptr<QProcess> start() {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        fs::create_directories(root_ / "run");
        fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((root_ / "run").string()));
        environment.insert("SKYBRIDGE_PORTS", QString::fromStdString(ports.dir().string()));
        environment.insert("APPDATA", QString::fromStdString((root_ / "appdata").string()));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(QString::fromStdString(folder().string()));
        process->start(FWLOADER_EXE, {});
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }
    static bool said(QProcess& p, const QByteArray& line, std::string& out) {
        return waitUntil([&] {
                   out += p.readAllStandardOutput().toStdString();
                   return out.find(line.toStdString()) != std::string::npos ||
                          p.state() == QProcess::NotRunning;
               }) &&
               out.find(line.toStdString()) != std::string::npos;
    }
    static bool finished(QProcess& p) {
        return waitUntil([&] { return p.state() == QProcess::NotRunning; });
    }
};

TEST_F(Entry, SecondStartIsRefusedWithMinusOneAndTheFirstHandsBackWhenItCloses) {
    auto first = start();
    std::string out1, out2;
    ASSERT_TRUE(said(*first, "scan: 0", out1)) << out1;
    auto second = start();
    // It shows "Application is already running\n\nOnly instance open at a time." and waits;
    // a termination signal closes the message as OK does.
    ASSERT_TRUE(said(*second, "already running", out2)) << out2;
    ::kill(static_cast<pid_t>(second->processId()), SIGTERM);
    ASSERT_TRUE(finished(*second));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 255);               // -1
    EXPECT_EQ(out2.find("scan:"), std::string::npos); // it never scanned nor showed a window
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(bridgeStarts(), "");

    ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
    ASSERT_TRUE(finished(*first));
    EXPECT_EQ(first->exitCode(), 0);
    ASSERT_TRUE(waitUntil([&] { return bridgeStarts().ends_with("]\n"); }));
    EXPECT_EQ(bridgeStarts(), folder().string() + "\n[ //b]\n");
}

} // namespace
