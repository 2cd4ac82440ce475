#include "tests/bridge/app/worker_fixture.h"

#include "bridge/app/start_paths.h"
#include "bridge/app/window.h"

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace apptest {

namespace {

// Tenfold shorter waits; the worker's 1 ms waits stay 1 ms so that it never spins.
int shortLength(int ms) {
    return ms >= 10 ? ms / 10 : ms;
}

} // namespace

void shortWait(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(shortLength(ms)));
}

WorkerTest::WorkerTest()
    : fast_(shortWait), fastPeriods_(shortLength),
      boxes([](const QString&) { return QMessageBox::No; }) {
    // Nothing leaves the machine: the firmware switch asks a port where nothing listens and
    // web pages open with a program that does nothing.
    setenv("SKYBRIDGE_FIRMWARE_SWITCH_URL", "https://127.0.0.1:1/switch", 1);
    setenv("SKYBRIDGE_URL_OPENER", "true", 1);
    // The program's state is as at its start: env has reset it.
    panel = std::make_unique<sky::emu::PanelEmulator>(env.root() / "ports", 3);
}

WorkerTest::~WorkerTest() {
    env.closeWindow();
    sim.reset();
}

MyForm& WorkerTest::start() {
    return env.window();
}

void WorkerTest::startSimulator(const std::string& scenarioJson, bool addon) {
    std::string error;
    auto scenario = standin::parseScenario(scenarioJson, error);
    ASSERT_TRUE(scenario) << error;
    startSimulator(*scenario, addon);
}

void WorkerTest::startSimulator(const standin::Scenario& scenario, bool addon) {
    std::string error;
    sim = std::make_unique<standin::Standin>(scenario, endpoint.port());
    sim->setAddonInstalled(addon);
    ASSERT_TRUE(sim->listen(error, true)) << error;
    sim->start();
}

void WorkerTest::startSimulatorFile(const std::string& scenarioName, bool addon) {
    startSimulator(readFile(std::filesystem::path(SKY_SCENARIOS) / scenarioName), addon);
}

void WorkerTest::stopSimulator() {
    sim.reset();
}

std::string WorkerTest::log() const {
    return readFile(logpath);
}

int WorkerTest::logCount(const std::string& entry) const {
    const std::string text = log();
    int n = 0;
    for (auto at = text.find(entry); at != std::string::npos; at = text.find(entry, at + 1)) ++n;
    return n;
}

std::vector<std::string> WorkerTest::panelTexts() const {
    std::vector<std::string> out;
    for (const auto& c : panel->commands()) out.push_back(c.text());
    return out;
}

bool WorkerTest::panelGot(const std::string& text) const {
    const auto texts = panelTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace apptest
