// The end-to-end road: the rig (the simulator stand-in on a socket, skybridge as its own
// process, the panel emulator on a pseudo-terminal) flying a scenario of
// tools/simulator/scenarios, and the helpers its tests share to read what went where.  A test
// program that includes it defines SKYBRIDGE_EXE and SKY_SCENARIOS (tests/e2e does).
#pragma once

#include "tools/rig/rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if !defined(SKYBRIDGE_EXE) || !defined(SKY_SCENARIOS)
#error "the road needs SKYBRIDGE_EXE and SKY_SCENARIOS"
#endif

namespace sky::test {

// Everything runs in parallel under the sanitizers: deadlines are generous.
inline constexpr std::chrono::milliseconds kRoadLong{30000};

// A scenario of tools/simulator/scenarios by its file name.
inline standin::Scenario shippedScenario(const std::string& file) {
    std::string error;
    auto scenario = standin::loadScenario(std::filesystem::path(SKY_SCENARIOS) / file, error);
    if (!scenario) throw std::runtime_error(error);
    return *scenario;
}

// Rig options for the shipped scenario `file` whose aircraft gets the set-up `setUp`; the
// other options keep their defaults for the caller to change.
inline rig::Options roadOptions(const std::string& file, std::vector<std::string> setUp) {
    rig::Options options;
    options.skybridge = SKYBRIDGE_EXE;
    options.scenario = shippedScenario(file);
    options.setUp = std::move(setUp);
    return options;
}

inline std::size_t count(const std::vector<std::string>& texts, const std::string& text) {
    return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
}

inline bool holdsRun(const std::vector<std::string>& texts, const std::vector<std::string>& run) {
    return std::search(texts.begin(), texts.end(), run.begin(), run.end()) != texts.end();
}

// Whether the stand-in's record holds a line of `kind` whose fields start with `fields`.
inline bool recorded(const standin::Standin& sim, const std::string& kindAndFields) {
    for (const auto& line : sim.records())
        if (line.substr(line.find('\t') + 1).starts_with(kindAndFields)) return true;
    return false;
}

// The stand-in's record lines from the `mark`th on, without their times.  The record keeps
// its newest lines only, but far more than a test makes.
inline std::vector<std::string> afterMark(const standin::Standin& sim, std::size_t mark) {
    std::vector<std::string> out;
    const auto lines = sim.records();
    for (std::size_t i = mark; i < lines.size(); ++i)
        out.push_back(lines[i].substr(lines[i].find('\t') + 1));
    return out;
}

// The events of the record lines (from afterMark) whose names hold `part`, as
// "name<TAB>data word".
inline std::vector<std::string> eventsNamed(const std::vector<std::string>& lines,
                                            const std::string& part) {
    std::vector<std::string> out;
    for (const auto& l : lines) {
        if (!l.starts_with("event\t")) continue;
        const auto nameEnd = l.find('\t', 6);
        if (l.substr(6, nameEnd - 6).find(part) == std::string::npos) continue;
        out.push_back(l.substr(6, l.find('\t', nameEnd + 1) - 6));
    }
    return out;
}

// What the display shows once the aircraft of a shipped scenario has filled it: the
// scenarios start at heading 270, 5000 ft and 250 kt.
inline bool showsStartValues(const emu::DisplayState& d) {
    return d.heading == 270 && d.altitude == 5000 && d.speed == 250;
}

// How a test knows the aircraft flies on the panel: what the display shows once the
// aircraft's values have arrived, and the profile's line in the bridge's log (empty: not
// checked).
struct Settled {
    std::function<bool(const emu::DisplayState&)> shown = showsStartValues;
    std::string logLine;
};

// A test on the road: the rig made from `options`, the bridge not started yet.
class Road : public ::testing::Test {
  protected:
    explicit Road(rig::Options options, Settled settled = {})
        : rig(std::move(options)), settled_(std::move(settled)) {}

    // Starts the bridge and waits until the aircraft flies with the set-up the options name
    // and the display shows the aircraft's values.
    void startAndSettle() {
        rig.startBridge();
        ASSERT_TRUE(rig.settle(kRoadLong)) << rig.describe();
        ASSERT_TRUE(rig::waitFor([&] { return settled_.shown(rig.panel().display()); }, kRoadLong))
            << rig.describe();
        if (!settled_.logLine.empty()) {
            EXPECT_NE(rig.bridgeLog().find(settled_.logLine), std::string::npos) << rig.bridgeLog();
        }
    }

    // Waits a moment for anything that might still follow, then the panel's commands.
    std::vector<std::string> settledTexts() {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        return rig.panelTexts();
    }

    rig::Rig rig;

  private:
    Settled settled_;
};

} // namespace sky::test
