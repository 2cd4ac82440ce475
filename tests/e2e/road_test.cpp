// The road of one value both ways, through the three real parties over their real links:
// the simulator stand-in flying the stock aircraft on a socket, skybridge as its own
// process, and the panel emulator on a pseudo-terminal.
#include "tests/support/road.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using sky::rig::waitFor;
using sky::test::afterMark;
using sky::test::count;
using sky::test::eventsNamed;
using sky::test::holdsRun;
using sky::test::recorded;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kLong = sky::test::kRoadLong;

const std::vector<std::string> kStockSetUp = {
    "8,",     "Q990,",   "K0,",    "-99,",    "+0,",   "n49000,", "b100,",
    "[6000,", "]-6000,", "Z9900,", "X-9900,", "^,",    "O,",      "I,",
    "Y,",     "W,",      "}2799,", "(3201,",  "$948,", "=1084,",  "%0,"};

sky::rig::Options stockOptions() {
    return sky::test::roadOptions("stock-a20n-2024.json", kStockSetUp);
}

class Road : public sky::test::Road {
  protected:
    // Settled: the aircraft loaded once the add-on had answered, the stock set-up sent and the
    // display filled from the simulator.
    explicit Road(sky::rig::Options options = stockOptions())
        : sky::test::Road(std::move(options), {sky::test::showsStartValues, "\nSTOCK/LVFR"}) {}
};

TEST_F(Road, TheAircraftLoadingSetsThePanelUpAndFillsTheDisplay) {
    startAndSettle();
    rig.panel().clearReceived();
    rig.sim().simStart(); // the aircraft loads again
    ASSERT_TRUE(waitFor([&] { return holdsRun(rig.panelTexts(), kStockSetUp); }, kLong))
        << ::testing::PrintToString(rig.panelTexts());
    // After the set-up, the display from the simulator's values: the altitude first, then
    // the windows held until it has gone out.
    const auto afterSetUp = [&] {
        const auto t = rig.panelTexts();
        const auto at = std::search(t.begin(), t.end(), kStockSetUp.begin(), kStockSetUp.end());
        return std::vector<std::string>(at + static_cast<std::ptrdiff_t>(kStockSetUp.size()),
                                        t.end());
    };
    ASSERT_TRUE(waitFor(
        [&] {
            const auto t = afterSetUp();
            return count(t, "A5000,") == 1 && count(t, "S250,") >= 1 && count(t, "H270,") >= 1;
        },
        kLong))
        << ::testing::PrintToString(rig.panelTexts());
    std::this_thread::sleep_for(milliseconds(700));
    const auto texts = rig.panelTexts();
    EXPECT_EQ(count(texts, "8,"), 1u) << ::testing::PrintToString(texts);
    const auto after = afterSetUp();
    const auto altitudeAt = std::find(after.begin(), after.end(), "A5000,");
    EXPECT_LT(altitudeAt, std::find(after.begin(), after.end(), "S250,"));
    EXPECT_LT(altitudeAt, std::find(after.begin(), after.end(), "H270,"));
    EXPECT_EQ(count(after, "A5000,"), 1u) << ::testing::PrintToString(texts);
    const auto d = rig.panel().display();
    EXPECT_EQ(d.defaultAircraft, 1);
    EXPECT_EQ(d.speedMax, 990);
    EXPECT_EQ(d.altitudeMax, 49000);
    EXPECT_EQ(d.label, "0");
    EXPECT_EQ(d.speedEnabled, 1);
    EXPECT_EQ(d.headingEnabled, 1);
    EXPECT_EQ(d.vs, 0);
    EXPECT_EQ(d.altStep, 100);
}

TEST_F(Road, SpeedSetInTheSimulatorReachesThePanelOnce) {
    startAndSettle();
    rig.panel().clearReceived();
    rig.sim().setVariable("AUTOPILOT AIRSPEED HOLD VAR:1", 287.0);
    ASSERT_TRUE(waitFor([&] { return rig.panel().display().speed == 287; }, kLong));
    const auto texts = settledTexts();
    EXPECT_EQ(count(texts, "S287,"), 1u) << ::testing::PrintToString(texts);
    // Nothing else of the speed window went out: the value alone changed.
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) { return t[0] == 'S' || t[0] == 'M'; }),
              1);
}

TEST_F(Road, HeadingKnobWritesTheHeadingAndTheDisplayHoldsBackTheEcho) {
    startAndSettle();
    // The hold-off counts simulator time from the last frame the bridge has read when the
    // knob's message comes, and a busy bridge reads its frames late: it is timed from a moment
    // the bridge has provably read past, a speed set then and shown on the panel before the
    // turn ("ZULU TIME" runs with real time).
    const auto reached = Clock::now();
    rig.sim().setVariable("AUTOPILOT AIRSPEED HOLD VAR:1", 287.0);
    ASSERT_TRUE(waitFor([&] { return rig.panel().display().speed == 287; }, kLong));
    rig.panel().clearReceived();
    const std::size_t mark = rig.sim().records().size();
    ASSERT_TRUE(rig.panel().send("3,275;"));
    // The knob's value reaches the simulator as a write of the heading variable, after the
    // add-on's "show heading" event.
    ASSERT_TRUE(waitFor(
        [&] { return recorded(rig.sim(), "write\tAUTOPILOT HEADING LOCK DIR:3\t275"); }, kLong));
    const auto lines = afterMark(rig.sim(), mark);
    const auto showh = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("event\tKorventhal-lvar_access.showh\t0\t");
    });
    const auto write = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("write\tAUTOPILOT HEADING LOCK DIR:3\t275");
    });
    EXPECT_LT(showh, write) << ::testing::PrintToString(lines);
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("event\tHEADING_BUG_INC");
    }));
    // The simulator echoes 275 at its next frame; the heading window holds it back for the
    // hold-off after input (1.0 s to 1.5 s of simulator time with a knob value, counted in
    // tenths), then shows it once.
    Clock::time_point shown{};
    ASSERT_TRUE(waitFor(
        [&] {
            const auto t = rig.panelTexts();
            if (std::none_of(t.begin(), t.end(), [](const std::string& s) { return s[0] == 'H'; }))
                return false;
            shown = Clock::now();
            return true;
        },
        kLong));
    EXPECT_GE(shown - reached, milliseconds(850));
    const auto texts = settledTexts();
    EXPECT_EQ(count(texts, "H275,"), 1u) << ::testing::PrintToString(texts);
    EXPECT_EQ(
        std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t[0] == 'H'; }),
        1);
    EXPECT_EQ(std::get<double>(rig.sim().variable("AUTOPILOT HEADING LOCK DIR:3")), 275.0);
}

TEST_F(Road, EfisLampsFollowTheRecordAndTheMapFilterKeyGoesRoundTheLoop) {
    startAndSettle();
    // The scenario's EFIS state: FD on, CSTR shown, the other filters off, hPa at 1013.
    ASSERT_TRUE(waitFor([&] { return rig.panel().display().efisCstr == 1; }, kLong));
    auto d = rig.panel().display();
    EXPECT_EQ(d.efisFd, 1);
    EXPECT_EQ(d.efisLs, 0);
    EXPECT_EQ(d.efisWpt, 0);
    EXPECT_EQ(d.efisVord, 0);
    EXPECT_EQ(d.efisNdb, 0);
    EXPECT_EQ(d.efisArpt, 0);
    EXPECT_EQ(d.baroHpa, 1013);
    EXPECT_EQ(d.baroMode, 1);

    rig.panel().clearReceived();
    const std::size_t mark = rig.sim().records().size();
    ASSERT_TRUE(rig.panel().send("65;")); // WPT while CSTR is shown
    ASSERT_TRUE(waitFor(
        [&] {
            const auto d = rig.panel().display();
            return d.efisWpt == 1 && d.efisCstr == 0;
        },
        kLong))
        << ::testing::PrintToString(rig.panelTexts());
    const auto filters = eventsNamed(afterMark(rig.sim(), mark), "EVENT_STOCK_EFIS_");
    EXPECT_EQ(filters, (std::vector<std::string>{"Velmora-lvar_access.EVENT_STOCK_EFIS_CSTR\t0",
                                                 "Velmora-lvar_access.EVENT_STOCK_EFIS_VORD\t0",
                                                 "Velmora-lvar_access.EVENT_STOCK_EFIS_WPT\t1",
                                                 "Velmora-lvar_access.EVENT_STOCK_EFIS_NDB\t0",
                                                 "Velmora-lvar_access.EVENT_STOCK_EFIS_ARPT\t0"}));
    // Each lamp that changed went out once; the others not at all.
    const auto texts = settledTexts();
    EXPECT_EQ(count(texts, "21,"), 1u) << ::testing::PrintToString(texts);
    EXPECT_EQ(count(texts, "30,"), 1u);
    for (const char* unchanged : {"51,", "40,", "10,", "00,", "!0,"})
        EXPECT_EQ(count(texts, unchanged), 0u) << unchanged;
}

// The EFIS side setting the bridge starts with decides which sides a NAVAID switch moves: the
// first officer's event first when both.
struct SideCase {
    int efisSide;
    std::vector<std::string> events;
};

class EfisSideRoad : public Road, public ::testing::WithParamInterface<SideCase> {
  protected:
    EfisSideRoad() : Road(withSide(GetParam().efisSide)) {}
    static sky::rig::Options withSide(int side) {
        auto options = stockOptions();
        options.efisSide = side;
        return options;
    }
};

TEST_P(EfisSideRoad, NavaidSwitchMovesTheSidesTheSettingNames) {
    startAndSettle();
    const std::size_t mark = rig.sim().records().size();
    // NAVAID 1 to its third position, then a heading knob value: its write marks the end.
    ASSERT_TRUE(rig.panel().send("79;"));
    ASSERT_TRUE(rig.panel().send("3,275;"));
    ASSERT_TRUE(waitFor(
        [&] { return recorded(rig.sim(), "write\tAUTOPILOT HEADING LOCK DIR:3\t275"); }, kLong))
        << rig.describe();
    // Nothing else of the stock EFIS panels went out (the side sync's events, when the panel
    // drives both sides, are no switch of either panel).
    auto events = eventsNamed(afterMark(rig.sim(), mark), "EVENT_STOCK_");
    std::erase_if(events, [](const std::string& e) { return e.find("_SYNC_") != e.npos; });
    EXPECT_EQ(events, GetParam().events);
}

const std::string kFirstOfficer = "Velmora-lvar_access.EVENT_STOCK_ECAM_NAVAID_1\t2";
const std::string kCaptain = "Velmora-lvar_access.EVENT_STOCK_EFIS_NAVAID_1\t2";
const SideCase kSides[] = {{0, {kFirstOfficer, kCaptain}}, {1, {kCaptain}}, {2, {kFirstOfficer}}};

std::string sideName(const ::testing::TestParamInfo<SideCase>& info) {
    constexpr const char* kNames[] = {"Both", "Captain", "FirstOfficer"};
    return kNames[info.param.efisSide];
}

INSTANTIATE_TEST_SUITE_P(Sides, EfisSideRoad, ::testing::ValuesIn(kSides), sideName);

} // namespace
