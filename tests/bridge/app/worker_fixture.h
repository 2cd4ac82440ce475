// Scaffolding for the worker tests: the window with both workers running against the panel
// emulator on a pseudo-terminal and, when a test starts it, the simulator stand-in on a
// socket of the test's own.  The workers' waits and periods are shortened ten times (the 1 ms
// waits stay), and message boxes are answered from the test through Qt.
#pragma once

#include "platform/clock.h"
#include "tests/bridge/app/app_fixture.h"
#include "tools/panel_emulator/panel_emulator.h"
#include "tools/simulator/standin.h"
#include "tools/simulator/test_support.h"

#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/support/qt_boxes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace apptest {

using BoxAnswerer = sky::test::BoxAnswerer;

// One of the workers' waits as the fixture shortens it, for a test that watches the waits
// go by through a replaceable wait of its own.
void shortWait(int ms);

class WorkerTest : public ::testing::Test {
  protected:
    WorkerTest();
    ~WorkerTest() override;

    // Builds the window; its main page runs the first discovery and starts both workers.
    MyForm& start();
    // The stand-in, on this test's socket.
    void startSimulator(const std::string& scenarioJson, bool addon = true);
    void startSimulator(const standin::Scenario& scenario, bool addon = true);
    void startSimulatorFile(const std::string& scenarioName, bool addon = true);
    void stopSimulator();

    std::string log() const;
    int logCount(const std::string& entry) const;
    // Commands the panel received, as texts.
    std::vector<std::string> panelTexts() const;
    bool panelGot(const std::string& text) const;

    sky::ScopedSleep fast_;
    sky::ScopedWaitLength fastPeriods_;
    BridgeEnv env;
    standin::TestEndpoint endpoint;
    std::unique_ptr<sky::emu::PanelEmulator> panel;
    std::unique_ptr<standin::Standin> sim;
    BoxAnswerer boxes;
};

} // namespace apptest
