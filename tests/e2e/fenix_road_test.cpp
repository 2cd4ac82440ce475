// The Fenix on the road: the simulator stand-in flying the Fenix scenario on a socket,
// skybridge as its own process, and the panel emulator on a pseudo-terminal.  The set-up, the
// blank-window display and the knob re-synchronisation, end to end.
#include "tests/support/road.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using sky::rig::waitFor;
using sky::test::afterMark;
using sky::test::count;
using sky::test::eventsNamed;

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kLong = sky::test::kRoadLong;

// The Fenix set-up: the aircraft mode after the altitude rounding, every window but the
// altitude's off, the wide baro limits.
const std::vector<std::string> kFenixSetUp = {
    "Q400,",   "K100,",  "-99,",    "+10,",   "n49000,", "b100,",  "[6000,",
    "]-6000,", "Z9900,", "X-9900,", "&,",     "7,",      "o,",     "i,",
    "Y,",      "w,",     "}2200,",  "(3248,", "$745,",   "=1100,", "%0,"};

class FenixRoad : public sky::test::Road {
  protected:
    // Settled: its set-up sent and the display filled from the aircraft's read-backs (the
    // heading window is blank).
    FenixRoad()
        : Road(sky::test::roadOptions("fenix-a320-2024.json", kFenixSetUp),
               {[](const auto& d) { return d.altitude == 5000 && d.speed == 250; }, "\nFENIX"}) {}

    // The panel's commands after the last Fenix set-up.
    std::vector<std::string> afterSetUp() {
        const auto t = settledTexts();
        const auto at = std::find_end(t.begin(), t.end(), kFenixSetUp.begin(), kFenixSetUp.end());
        if (at == t.end()) return {};
        return {at + static_cast<std::ptrdiff_t>(kFenixSetUp.size()), t.end()};
    }

    // The speed knob's steps and the speed's update events, from record `mark` on.
    std::vector<std::string> speedEvents(std::size_t mark) {
        std::vector<std::string> speed;
        for (const auto& e : eventsNamed(afterMark(rig.sim(), mark), "_FENIX"))
            for (const char* name : {"SPDINC", "SPDDEC", "SPDUPDATE"})
                if (e.find(name) != std::string::npos) speed.push_back(e);
        return speed;
    }

    bool speedShown(int speed) {
        return waitFor([&] { return rig.panel().display().speed == speed; }, kLong);
    }
};

bool isValue(const std::string& c) {
    return c.size() > 2 && std::string("SMHAVF").find(c[0]) != std::string::npos;
}

TEST_F(FenixRoad, SetUpThenTheAltitudeFirstAndTheBlankWindowNeverWritten) {
    startAndSettle();
    if (HasFatalFailure()) return;
    const auto after = afterSetUp();
    ASSERT_FALSE(after.empty()) << ::testing::PrintToString(rig.panelTexts());
    // The FCU goes dark, then the altitude is the first value.
    const auto dark = std::find(after.begin(), after.end(), "g,");
    const auto firstValue = std::find_if(after.begin(), after.end(), isValue);
    ASSERT_NE(dark, after.end());
    ASSERT_NE(firstValue, after.end());
    EXPECT_LT(dark, firstValue);
    EXPECT_EQ(*firstValue, "A5000,");
    // The heading window is blank in the aircraft: neither switched on, dashed nor given a
    // value, so it stays as the set-up left it.
    for (const auto& c : after) {
        EXPECT_NE(c, "O,");
        EXPECT_NE(c, "h,");
        EXPECT_NE(c[0], 'H') << c;
    }
    EXPECT_EQ(rig.panel().display().headingEnabled, 0);
    // No speed read-back is ever taken for a selection to step from.
    EXPECT_EQ(eventsNamed(afterMark(rig.sim(), 0), "SPDDEC_FENIX"), std::vector<std::string>{});
}

TEST_F(FenixRoad, KnobAheadOfItsClicksIsCorrectedOnceAndAWideGapHandsTheWindowBack) {
    startAndSettle();
    if (HasFatalFailure()) return;
    // One click that the panel reports as five knots: the aircraft moves one knot, then one
    // update event carries the rest, and the read-back then agrees with the panel.
    std::size_t mark = rig.sim().records().size();
    ASSERT_TRUE(rig.panel().send("13,255;"));
    ASSERT_TRUE(waitFor([&] { return speedEvents(mark).size() >= 2; }, kLong)) << rig.describe();
    std::this_thread::sleep_for(milliseconds(3000)); // past every correction window
    EXPECT_EQ(speedEvents(mark),
              (std::vector<std::string>{"Korventhal-lvar_access.SPDINC_FENIX\t0",
                                        "Velmora-lvar_access.EVENT_SPDUPDATE_FENIX\t4"}));
    EXPECT_TRUE(speedShown(255)) << rig.describe();

    // Thirty-five knots ahead: too far to correct; the panel takes the aircraft's speed.
    mark = rig.sim().records().size();
    ASSERT_TRUE(rig.panel().send("13,290;"));
    EXPECT_TRUE(speedShown(256)) << rig.describe();
    std::this_thread::sleep_for(milliseconds(3000));
    EXPECT_EQ(speedEvents(mark),
              (std::vector<std::string>{"Korventhal-lvar_access.SPDINC_FENIX\t0"}));
    EXPECT_EQ(rig.panel().display().speed, 256);
}

} // namespace
