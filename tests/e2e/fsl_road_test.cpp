// The FSLabs A321 on the road: the simulator stand-in flying the FSLabs scenario on a socket,
// skybridge as its own process, and the panel emulator on a pseudo-terminal.  The set-up, the
// display following the aircraft, and the knob re-synchronisation, end to end.
#include "tests/support/road.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using sky::rig::waitFor;
using sky::test::count;

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kLong = sky::test::kRoadLong;

class FslRoad : public sky::test::Road {
  protected:
    // Settled: its set-up sent (the unsupported profile's set-up begins with "7," too:
    // settling waits for this one's run) and the display filled from the aircraft's
    // read-backs.
    FslRoad() : Road(sky::test::roadOptions("fsl-a321-2020.json", sky::rig::setUpRun(fslSetup))) {}

    // The speed knob's events from record `mark` on, each with the stand-in's milliseconds.
    struct Timed {
        long ms;
        std::string event;
    };
    std::vector<Timed> speedSteps(std::size_t mark) {
        std::vector<Timed> got;
        const auto lines = rig.sim().records();
        for (std::size_t i = mark; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            const auto tab = l.find('\t');
            const std::string rest = l.substr(tab + 1);
            if (!rest.starts_with("event\tVelmora-lvar_access.EVENT_FSL_FCU_SPD_")) continue;
            got.push_back({std::stol(l.substr(0, tab)), rest.substr(6, rest.find('\t', 6) - 6)});
        }
        return got;
    }

    // The last value the add-on wrote into the speed read-back.
    std::string standinSpeed() {
        std::string last;
        for (const auto& l : sky::test::afterMark(rig.sim(), 0))
            if (l.starts_with("answer\tVelmora_FSL_FCU_SPD_OUT\t"))
                last = l.substr(l.rfind('\t') + 1);
        return last;
    }
};

TEST_F(FslRoad, LoadingGivesTheFslSetUpAndTheAircraftsValues) {
    startAndSettle();
    if (HasFatalFailure()) return;
    EXPECT_NE(rig.bridgeLog().find("\nFSL"), std::string::npos) << rig.bridgeLog();
    const auto d = rig.panel().display();
    EXPECT_EQ(d.speedMax, 399);
    EXPECT_EQ(d.baroMinHg, 2199);
    EXPECT_EQ(d.baroMinHpa, 750);
    EXPECT_EQ(d.ap1, 1);
    EXPECT_EQ(d.athr, 1);
    EXPECT_EQ(d.ap2, 0);
    EXPECT_EQ(d.altStep, 100);
}

TEST_F(FslRoad, AHeadingSetInTheAircraftReachesThePanelOnce) {
    startAndSettle();
    if (HasFatalFailure()) return;
    rig.sim().setArea("Velmora_FSL_FCU_HDG_OUT", 123);
    ASSERT_TRUE(waitFor([&] { return rig.panel().display().heading == 123; }, kLong))
        << rig.describe();
    EXPECT_EQ(count(settledTexts(), "H123,"), 1u);
}

// The panel's knob runs ahead of its clicks: one click's event at once, then the aircraft is
// stepped onto the knob's value by the re-synchronisation 1.0 to 1.5 s later, and the panel
// gets the result once, after the tries, never the value in between.
TEST_F(FslRoad, AKnobAheadOfItsClicksIsSteppedIntoLine) {
    startAndSettle();
    if (HasFatalFailure()) return;
    const std::size_t mark = rig.sim().records().size();
    ASSERT_TRUE(rig.panel().send("13,253;"));
    ASSERT_TRUE(waitFor([&] { return speedSteps(mark).size() >= 3; }, kLong)) << rig.describe();
    ASSERT_TRUE(waitFor([&] { return rig.panel().display().speed == 253; }, kLong))
        << rig.describe();
    std::this_thread::sleep_for(milliseconds(2000)); // past the tries and the gates' reopening
    const auto steps = speedSteps(mark);
    ASSERT_EQ(steps.size(), 3u) << rig.describe();
    for (const auto& s : steps) EXPECT_EQ(s.event, "Velmora-lvar_access.EVENT_FSL_FCU_SPD_INC");
    // The knob's own click, then the two corrections together, no sooner than 1.0 s later.
    EXPECT_GE(steps[1].ms - steps[0].ms, 800);
    EXPECT_LE(steps[2].ms - steps[1].ms, 500);
    EXPECT_EQ(standinSpeed(), "253");
    const auto texts = rig.panelTexts();
    EXPECT_EQ(count(texts, "S253,"), 1u);
    EXPECT_EQ(count(texts, "S251,"), 0u);
    EXPECT_EQ(count(texts, "S252,"), 0u);
}

} // namespace
