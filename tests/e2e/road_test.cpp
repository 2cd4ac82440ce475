// The road of one value both ways, through the three real parties over their real links:
// the simulator stand-in flying the stock aircraft on a socket, skybridge as its own
// process, and the panel emulator on a pseudo-terminal.
#include "tools/rig/rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using sky::rig::Rig;
using sky::rig::waitFor;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Everything runs in parallel under the sanitizers: deadlines are generous.
constexpr milliseconds kLong{30000};

const std::vector<std::string> kStockSetUp = {
    "8,",     "Q990,",   "K0,",    "-99,",    "+0,",   "n49000,", "b100,",
    "[6000,", "]-6000,", "Z9900,", "X-9900,", "^,",    "O,",      "I,",
    "Y,",     "W,",      "}2799,", "(3201,",  "$948,", "=1084,",  "%0,"};

std::size_t count(const std::vector<std::string>& texts, const std::string& text) {
    return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
}

bool holdsRun(const std::vector<std::string>& texts, const std::vector<std::string>& run) {
    return std::search(texts.begin(), texts.end(), run.begin(), run.end()) != texts.end();
}

// Whether the stand-in's record holds a line of `kind` whose fields start with `fields`.
bool recorded(const standin::Standin& sim, const std::string& kindAndFields) {
    for (const auto& line : sim.records())
        if (line.substr(line.find('\t') + 1).starts_with(kindAndFields)) return true;
    return false;
}

// The stand-in's record lines from the `mark`th on, without their times.  The record keeps
// its newest lines only, but far more than a test makes.
std::vector<std::string> afterMark(const standin::Standin& sim, std::size_t mark) {
    std::vector<std::string> out;
    const auto lines = sim.records();
    for (std::size_t i = mark; i < lines.size(); ++i)
        out.push_back(lines[i].substr(lines[i].find('\t') + 1));
    return out;
}

standin::Scenario stockScenario() {
    std::string error;
    auto scenario =
        standin::loadScenario(std::filesystem::path(SKY_SCENARIOS) / "stock-a20n-2024.json", error);
    if (!scenario) throw std::runtime_error(error);
    return *scenario;
}

class Road : public ::testing::Test {
  protected:
    Road() : rig({SKYBRIDGE_EXE, stockScenario()}) {}

    // The bridge started and the stock aircraft flying on the panel: the aircraft loaded once
    // the add-on had answered, the stock set-up sent and the display filled from the
    // simulator.
    void startAndSettle() {
        rig.startBridge();
        ASSERT_TRUE(rig.settle(kLong)) << rig.describe();
        ASSERT_TRUE(waitFor(
            [&] {
                const auto d = rig.panel().display();
                return d.heading == 270 && d.altitude == 5000 && d.speed == 250;
            },
            kLong))
            << rig.describe();
        EXPECT_NE(rig.bridgeLog().find("\nSTOCK/LVFR"), std::string::npos);
    }

    // Waits a moment for anything that might still follow, then the panel's commands.
    std::vector<std::string> settledTexts() {
        std::this_thread::sleep_for(milliseconds(700));
        return rig.panelTexts();
    }

    Rig rig;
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
    rig.panel().clearReceived();
    const std::size_t mark = rig.sim().records().size();
    const auto turned = Clock::now();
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
    EXPECT_GE(shown - turned, milliseconds(850));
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
    std::vector<std::string> filters;
    for (const auto& l : afterMark(rig.sim(), mark))
        if (l.starts_with("event\t") && l.find("EVENT_STOCK_EFIS_") != std::string::npos)
            filters.push_back(l.substr(6, l.find('\t', l.find('\t', 6) + 1) - 6));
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

} // namespace
