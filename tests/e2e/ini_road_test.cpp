// The iniBuilds A350 on the road: the simulator stand-in flying the A350 scenario on a socket,
// skybridge as its own process, and the panel emulator on a pseudo-terminal.  The set-up with
// the A350's wide label, a value from the aircraft, the heading knob's absolute values with the
// prediction between the echoes, and the ND zoom and baro knob of the EFIS module.
#include "tests/support/road.h"

#include <gtest/gtest.h>

#include "bridge/profiles/kit/setup.h"

#include <thread>

using sky::rig::waitFor;
using sky::test::afterMark;
using sky::test::count;
using sky::test::eventsNamed;
using sky::test::holdsRun;

namespace {

using std::chrono::milliseconds;
using Events = std::vector<std::string>;

constexpr milliseconds kLong = sky::test::kRoadLong;
// Longer than every hold-off of the display after panel input.
constexpr milliseconds kPastHoldOff{2500};

const std::vector<std::string> kA350SetUp = sky::rig::setUpRun(iniSetup(true));

class IniRoad : public sky::test::Road {
  protected:
    // Settled: its set-up sent and the display filled from the add-on's values.
    IniRoad()
        : Road(sky::test::roadOptions("ini-a350-2024.json", kA350SetUp),
               {[](const auto& d) { return sky::test::showsStartValues(d) && d.baroHpa == 1013; },
                "\nINIBUILDS"}) {}

    // The events whose names hold `part`, from record `mark` on.
    Events events(std::size_t mark, const std::string& part) {
        return eventsNamed(afterMark(rig.sim(), mark), part);
    }
    bool eventsAre(std::size_t mark, const std::string& part, const Events& expected) {
        return waitFor([&] { return events(mark, part) == expected; }, kLong);
    }
};

TEST_F(IniRoad, TheA350GetsItsWideLabelAndAnAltitudeFromTheAircraftOnce) {
    startAndSettle();
    if (HasFatalFailure()) return;
    const auto texts = rig.panelTexts();
    EXPECT_TRUE(holdsRun(texts, kA350SetUp)) << ::testing::PrintToString(texts);
    EXPECT_EQ(kA350SetUp.back(), "%111011000011100011,");
    EXPECT_EQ(rig.panel().display().altitudeMin, 0);

    rig.panel().clearReceived();
    rig.sim().setArea("Velmora_A320v2_ALT", 12000);
    ASSERT_TRUE(waitFor([&] { return rig.panel().display().altitude == 12000; }, kLong))
        << rig.describe();
    const auto after = settledTexts();
    EXPECT_EQ(count(after, "A12000,"), 1u) << ::testing::PrintToString(after);
}

TEST_F(IniRoad, HeadingKnobSendsAbsoluteValuesAndTheWindowShowsOnlyTheLast) {
    startAndSettle();
    if (HasFatalFailure()) return;
    // Current firmware: the panel's own value, and the aircraft's echo once the hold-off ends.
    std::size_t mark = rig.sim().records().size();
    rig.panel().clearReceived();
    ASSERT_TRUE(rig.panel().send("3,275;"));
    EXPECT_TRUE(eventsAre(mark, "A320v2_setHDG", {"Velmora-lvar_access.A320v2_setHDG\t275"}))
        << rig.describe();
    ASSERT_TRUE(waitFor([&] { return rig.panel().display().heading == 275; }, kLong))
        << rig.describe();
    std::this_thread::sleep_for(kPastHoldOff);
    EXPECT_EQ(count(rig.panelTexts(), "H275,"), 1u) << ::testing::PrintToString(rig.panelTexts());

    // Two quick steps without values: each builds on the window's value predicted by the last,
    // and the window shows only where they ended.
    mark = rig.sim().records().size();
    rig.panel().clearReceived();
    ASSERT_TRUE(rig.panel().send("3;3;"));
    EXPECT_TRUE(eventsAre(
        mark, "A320v2_setHDG",
        {"Velmora-lvar_access.A320v2_setHDG\t276", "Velmora-lvar_access.A320v2_setHDG\t277"}))
        << rig.describe();
    ASSERT_TRUE(waitFor([&] { return rig.panel().display().heading == 277; }, kLong))
        << rig.describe();
    std::this_thread::sleep_for(kPastHoldOff);
    const auto texts = rig.panelTexts();
    EXPECT_EQ(count(texts, "H277,"), 1u) << ::testing::PrintToString(texts);
    EXPECT_EQ(count(texts, "H276,"), 0u) << ::testing::PrintToString(texts);
}

TEST_F(IniRoad, TheNdZoomAndTheBaroKnobMoveBothSides) {
    startAndSettle();
    if (HasFatalFailure()) return;
    // Mode selector to its sixth position: both sides into the zoom range of the captain's
    // range 7, then back to it at the first position.  The EFIS events only: the bridge's
    // periodic reads of the range read-backs (INI_..._NDRANGE_OUT) carry the range's name too.
    std::size_t mark = rig.sim().records().size();
    ASSERT_TRUE(rig.panel().send("76;"));
    EXPECT_TRUE(eventsAre(mark, "EVENT_INI_E",
                          {"Velmora-lvar_access.EVENT_INI_ECAM_NDRANGE\t2",
                           "Velmora-lvar_access.EVENT_INI_EFIS_NDRANGE\t2"}))
        << rig.describe();
    mark = rig.sim().records().size();
    ASSERT_TRUE(rig.panel().send("71;"));
    EXPECT_TRUE(eventsAre(mark, "EVENT_INI_E",
                          {"Velmora-lvar_access.EVENT_INI_ECAM_NDRANGE\t7",
                           "Velmora-lvar_access.EVENT_INI_EFIS_NDRANGE\t7",
                           "Velmora-lvar_access.EVENT_INI_ECAM_NDMODE\t0",
                           "Velmora-lvar_access.EVENT_INI_EFIS_NDMODE\t0"}))
        << rig.describe();

    // The baro knob's value reaches both altimeters and comes back to the panel.
    ASSERT_TRUE(rig.panel().send("101,1009;"));
    ASSERT_TRUE(waitFor([&] { return rig.panel().display().baroHpa == 1009; }, kLong))
        << rig.describe();
    EXPECT_TRUE(waitFor(
        [&] { return std::get<double>(rig.sim().variable("KOHLSMAN SETTING MB:2")) == 1009.0; },
        kLong));
}

} // namespace
