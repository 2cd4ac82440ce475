// The blank-window sender against a panel emulator: what reaches the panel, in which order and
// when, over simulated time, and the knob re-synchronisation it runs in between.
#include "tests/support/panel_fixture.h"

#include "bridge/profiles/fenix/fenix.h"
#include "bridge/sim/dispatch_core.h"

#include <algorithm>
#include <utility>

namespace display_test {
namespace {

using Changes = std::vector<std::pair<blank::Slot, std::int32_t>>;
using Timed = std::vector<std::pair<int, std::string>>;

// Only the live record changes here. Nothing reaches the panel until a later pass compares it with
// what was sent.
void apply(const Changes& changes) {
    for (auto [slot, value] : changes) blankLCDoutput[slot] = value;
}

// A Fenix in cruise: every window shows its value, 250 kt, heading 180, 5000 ft, +1200 ft/min
// (FPA 2.5 degrees), HDG managed dot, AP1 and A/THR on, 100-ft steps; baro 29.92 inHg, FD on.
void loadFenixCruise() {
    // The list is positional, so it must keep the order of the blank slots. The values start at
    // the fifteenth entry: 250 kt, Mach 78, heading 180, 5000 ft, 1200 ft/min, then 2500 for an
    // FPA of 2.5 degrees. Both speed forms and both vertical forms are filled, so that a mode
    // change alone has a value to send.
    blankLCDoutput = {0, 0, 0, 0,   1,  0,   0,    0,    1,    0, 1,
                      0, 0, 0, 250, 78, 180, 5000, 1200, 2500, 0, 0};
    output_EFIS = {2992, 1013, 0, 1, 0, 0, 0, 0, 0, 0, 0};
}

// The comparisons are exact in order and number, so the repeated baro value is part of what is
// expected: twice at the start and once at the end.
const Commands cruiseEfis = {"_2992,", "_2992,", "{1,", "@0,", "51,", "40,",
                             "30,",    "20,",    "10,", "00,", "!0,", "_2992,"};

Commands concat(Commands a, const Commands& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Lists a tenth once per matching command, so a double send within one pass shows as a repeated
// number, and an empty list means the command never went out.
std::vector<int> tenthsOf(const Timed& sent, const std::string& command) {
    std::vector<int> at;
    for (const auto& [t, c] : sent)
        if (c == command) at.push_back(t);
    return at;
}

class BlankSender : public PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        sender_ = sendblankLCDvalue;
        aircraft = 3;
    }
};

TEST_F(BlankSender, ProfileChangeBlanksTheFcuAndSendsTheAltitudeFirst) {
    loadFenixCruise();
    // The state slots wait for the altitude; the V/S after it goes in the same pass.
    EXPECT_EQ(pass(0), concat(concat({"Y,", "g,"}, cruiseEfis),
                              {"P,", "u,", "T,", "l,", "e,", "r,", "A5000,", "V1200,", "B100,"}));
    // The speed is expected three times, because the shown window, the modes and the value itself
    // each bring it out. A single S250 here would be a failure.
    EXPECT_EQ(pass(0), (Commands{"I,", "S250,", "O,", "H180,", "W,", "V1200,", "x,", "m,", "q,",
                                 "S250,", "V1200,", "S250,", "H180,"}));
    EXPECT_EQ(pass(0), Commands{});
}

// In the dash slots 0 shows the window and 1 dashes it. The 2 and 5 used here stand for every
// other value, which leaves the window blank.
TEST_F(BlankSender, BlankWindowStaysBlankAfterAFullRefresh) {
    loadFenixCruise();
    apply({{blank::spddash, 2}, {blank::hdgdash, 5}});
    settle();
    resetDISPLAY();
    const Commands sent = pass(0);
    // The comparison below builds a range up to begin() + 2, which would run past the end of a
    // shorter list, so the test has to stop here.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(Commands(sent.begin(), sent.begin() + 2), (Commands{"Y,", "g,"}));
    for (const char* windowCommand : {"I,", "i,", "S250,", "d,", "O,", "o,", "H180,", "h,"})
        EXPECT_EQ(std::count(sent.begin(), sent.end(), windowCommand), 0) << windowCommand;
    // The V/S window is not blank, so its command proves that the refresh did run and that the
    // zero counts above mean something.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "W,"), 1);
    // The blank windows' slots stay pending, and still nothing goes to them.
    EXPECT_TRUE(blankRecord().pending(blank::spddash));
    EXPECT_TRUE(blankRecord().pending(blank::spd));
    EXPECT_EQ(pass(), Commands{});
}

// From the cruise record settled with `before` applied, `change` gives exactly `expected`.
struct SlotCase {
    // Becomes part of the GoogleTest name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    Changes before;
    Changes change;
    Commands expected;
};

class BlankSlots : public BlankSender, public ::testing::WithParamInterface<SlotCase> {};

// The commands caused by `before` are used up by settle(), so the first pass shows those of
// `change` alone. The second, empty pass proves that nothing is repeated, also where a value is
// refused and stays pending.
TEST_P(BlankSlots, SendTheSlotsCommands) {
    const SlotCase& c = GetParam();
    loadFenixCruise();
    apply(c.before);
    settle();
    apply(c.change);
    EXPECT_EQ(pass(), c.expected);
    EXPECT_EQ(pass(), Commands{});
}

// Pairs of cases mark the limits: a V/S of -6000 goes out and 6500 does not, an FPA of 9999 goes
// out and -10000 does not. A window that is shown again gets its value twice, and a mode change
// under dashes sends only the dash command of the new mode.
const SlotCase slotCases[] = {
    {"SpeedChange", {}, {{blank::spd, 260}}, {"S260,"}},
    {"HeadingChange", {}, {{blank::hdg, 190}}, {"H190,"}},
    {"AltitudeChange", {}, {{blank::alt, 6000}}, {"A6000,"}},
    {"VsChange", {}, {{blank::vs, -700}}, {"V-700,"}},
    {"SpeedDashed", {}, {{blank::spddash, 1}}, {"i,", "d,"}},
    {"MachDashed", {{blank::isinmach, 1}}, {{blank::spddash, 1}}, {"i,", "D,"}},
    {"SpeedShownAgain", {{blank::spddash, 1}}, {{blank::spddash, 0}}, {"I,", "S250,", "S250,"}},
    {"SpeedBlanked", {}, {{blank::spddash, 2}}, {}},
    {"KnotsToMach", {}, {{blank::isinmach, 1}}, {"M78,", "M78,"}},
    {"MachToKnotsWhileDashed",
     {{blank::isinmach, 1}, {blank::spddash, 1}},
     {{blank::isinmach, 0}},
     {"d,"}},
    {"HeadingDashed", {}, {{blank::hdgdash, 1}}, {"o,", "h,"}},
    {"HeadingShownAgain", {{blank::hdgdash, 1}}, {{blank::hdgdash, 0}}, {"O,", "H180,", "H180,"}},
    {"HeadingBlanked", {}, {{blank::hdgdash, 3}}, {}},
    {"VsDashed", {}, {{blank::vsdash, 1}}, {"w,", "v,"}},
    {"FpaDashed", {{blank::trk, 1}}, {{blank::vsdash, 1}}, {"w,", "f,"}},
    {"VsShownAgain", {{blank::vsdash, 1}}, {{blank::vsdash, 0}}, {"W,", "V1200,", "V1200,"}},
    {"HdgVsToTrkFpa", {}, {{blank::trk, 1}}, {"F2500,", "F2500,"}},
    {"TrkFpaWhileDashed", {{blank::vsdash, 1}}, {{blank::trk, 1}}, {"f,"}},
    {"ManagedDots",
     {},
     {{blank::spddot, 1}, {blank::hdgdot, 0}, {blank::altdot, 1}},
     {"z,", "s,", "a,"}},
    {"Lamps", {}, {{blank::ap2, 1}, {blank::exped, 1}, {blank::ap1, 0}}, {"p,", "U,", "E,"}},
    {"AltitudeStep1000", {}, {{blank::altinc, 1}}, {"B1000,"}},
    {"AltitudeStepOtherIs100", {{blank::altinc, 1}}, {{blank::altinc, 7}}, {"B100,"}},
    {"VsBeyondThePanelStaysPending", {}, {{blank::vs, 6500}}, {}},
    {"VsAtTheLimit", {}, {{blank::vs, -6000}}, {"V-6000,"}},
    {"FpaAtTheLimit", {{blank::trk, 1}}, {{blank::fpa, 9999}}, {"F9999,"}},
    {"FpaBeyondThePanelStaysPending", {{blank::trk, 1}}, {{blank::fpa, -10000}}, {}},
    {"MachInKnotsModeIsNotSent", {}, {{blank::mach, 80}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Slots, BlankSlots, ::testing::ValuesIn(slotCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlankSender, VsBeyondThePanelNeverGoesOut) {
    loadFenixCruise();
    settle();
    blankLCDoutput[blank::vs] = 6500;
    // Over the start state's own reopening, which forces every value out once more.
    const Timed sent = idle(30);
    // The altitude is the control: it shows that the forced send took place at tenth 18, so the
    // missing V/S below was held back and not merely not yet due.
    EXPECT_EQ(tenthsOf(sent, "A5000,"), std::vector<int>{18});
    EXPECT_EQ(tenthsOf(sent, "V6500,"), std::vector<int>{});
    EXPECT_TRUE(blankRecord().pending(blank::vs));
}

// After a button the values are forced out and the gates open at 0.75 to 1.0 s; at 2.25 s the
// values go out once more and the gates then stay open until the next input.
TEST_F(BlankSender, ButtonPressReopensAtThreeQuartersAndForcesOutAtTwoAndAQuarter) {
    // Passes fall on whole tenths, so 0.75 s is first met at tenth 8 and 2.25 s at tenth 23.
    loadFenixCruise();
    settle();
    blankLCDoutput[blank::spd] = 260;
    // The speed changed before the button, yet the button's own pass sends nothing: the input
    // closes the gates first.
    EXPECT_EQ(input("50;"), Commands{});
    const Timed sent = idle(40);
    EXPECT_EQ(tenthsOf(sent, "S260,"), (std::vector<int>{8, 23}));
    EXPECT_EQ(tenthsOf(sent, "A5000,"), (std::vector<int>{8, 23}));
    EXPECT_EQ(tenthsOf(sent, "H180,"), (std::vector<int>{8, 23}));
    EXPECT_EQ(tenthsOf(sent, "V1200,"), (std::vector<int>{8, 23}));
    EXPECT_EQ(tenthsOf(sent, "_2992,"), (std::vector<int>{8, 23}));
    // Five values at two times make ten commands, so nothing else went out in the 40 passes.
    EXPECT_EQ(sent.size(), 10u);
    EXPECT_EQ(deltatime_pause, 2);
    // Held open: a change goes out at once, on every later pass.
    blankLCDoutput[blank::hdg] = 200;
    EXPECT_EQ(pass(), Commands{"H200,"});
}

TEST_F(BlankSender, LampsAndStatesAreNeverHeldWhileTheValuesAre) {
    loadFenixCruise();
    settle();
    input("13;");
    apply({{blank::spd, 255}, {blank::ap2, 1}, {blank::hdgdash, 1}});
    // The new speed of 255 is missing because its gate is shut. The order is the sender's own: the
    // heading dashes precede the lamp, although apply() wrote the lamp first.
    EXPECT_EQ(pass(), (Commands{"o,", "h,", "U,"}));
}

TEST_F(BlankSender, ReportsAndCheckAnswersDoNotCountAsPanelInput) {
    loadFenixCruise();
    settle();
    blankLCDoutput[blank::spd] = 260;
    // A knob message would hold the speed until tenth 8. Here 260 goes out in the same call, and
    // the update status stays at 0.
    EXPECT_EQ(input("901;13,260;"), Commands{"S260,"});
    EXPECT_EQ(fenix_update_status, 0);
}

TEST_F(BlankSender, AltitudeStepRequestEveryTenSecondsWithTheStageBackToOne) {
    loadFenixCruise();
    settle();
    input("50;");
    const Timed sent = idle(260);
    EXPECT_EQ(tenthsOf(sent, "6,"), (std::vector<int>{50, 150, 250}));
    input("51;");
    const Timed again = idle(50);
    // The last request came at tenth 250 and the button at 260. Without a restart the next would
    // be due at tenth 90 of this run, so 50 shows that the input starts the count anew.
    EXPECT_EQ(tenthsOf(again, "6,"), std::vector<int>{50});
    EXPECT_EQ(sendaltdetect, 1);
}

TEST_F(BlankSender, DisplayTestThenFullRefresh) {
    loadFenixCruise();
    settle();
    blankLCDoutput[blank::allon] = 1;
    blankLCDoutput[blank::ap2] = 1;
    // The lamp change made together with the display test is not sent during it. It goes out once
    // with the refresh afterwards.
    EXPECT_EQ(pass(), (Commands{"i,", "o,", "y,", "w,", "{0,", "N,"}));
    EXPECT_EQ(pass(), Commands{});
    blankLCDoutput[blank::allon] = 0;
    const Commands sent = pass();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(Commands(sent.begin(), sent.begin() + 2), (Commands{"Y,", "g,"}));
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "U,"), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "S250,"), 3);
}

TEST_F(BlankSender, NothingCountsAsSentWhileTheLinkIsClosed) {
    loadFenixCruise();
    settle();
    HANDLE port = nullptr;
    {
        std::scoped_lock lock(panelLinkLock);
        std::swap(port, p1);
    }
    blankLCDoutput[blank::ap2] = 1;
    sendblankLCDvalue(hooks);
    // A slot may count as sent only once the link has taken it, or the lamp would stay wrong after
    // reconnecting. EXPECT does not leave the test, so the port is put back below even if this
    // fails.
    EXPECT_TRUE(blankRecord().pending(blank::ap2));
    {
        std::scoped_lock lock(panelLinkLock);
        std::swap(port, p1);
    }
    EXPECT_EQ(pass(), Commands{"U,"});
}

// After a knob, the re-synchronisation runs in three windows after the input stops; the
// aircraft here never follows, so each window sends the same correction.
class BlankSenderResync : public BlankSender {
  protected:
    void SetUp() override {
        BlankSender::SetUp();
        // A failed ASSERT in the base set-up only leaves that function, so the failure has to be
        // checked before the session is opened.
        if (HasFatalFailure()) return;
        sim.open();
        hooks = fenixProfile.hooks;
        loadFenixCruise();
        settle();
        // Set after settling, these read-backs lie 5 kt below the knob's 250 and 4 hPa below its
        // 1013. Those differences are the numbers expected in the events.
        FENIX_SPD = 245;
        FENIX_EFIS_BARO_MODE = 1;
        FENIX_EFIS_BARO_HPA = 1009;
    }
    // The read-backs are globals that outlive the test, so they are cleared for whichever test
    // runs next.
    void TearDown() override {
        FENIX_SPD = 0;
        FENIX_EFIS_BARO_MODE = 0;
        FENIX_EFIS_BARO_HPA = 0;
        BlankSender::TearDown();
    }

    // The events after each idle pass, by the tenth they went out in.
    Timed eventsOverTime(int tenths) {
        Timed got;
        // The session returns its whole record each time, so this index marks what was already
        // listed. It starts at 0, so an event sent before the first pass would appear at tenth 1.
        std::size_t seen = 0;
        for (int t = 1; t <= tenths; ++t) {
            pass();
            const auto all = sim.events();
            for (std::size_t i = seen; i < all.size(); ++i) got.emplace_back(t, all[i]);
            seen = all.size();
        }
        return got;
    }

    SimSession sim;
};

TEST_F(BlankSenderResync, KnobIsCorrectedInThreeWindows) {
    input("13,250;");
    const std::string update = "Velmora-lvar_access.EVENT_SPDUPDATE_FENIX 5";
    // The correction is 250 - 245 = 5, sent at half-second steps. Running on to tenth 30 shows
    // that no fourth one follows.
    EXPECT_EQ(eventsOverTime(30), (Timed{{8, update}, {13, update}, {18, update}}));
    EXPECT_EQ(fenix_update_status, 5);
}

TEST_F(BlankSenderResync, BaroKnobIsCorrectedOnBothSides) {
    input("102,1013;");
    const std::string firstOfficer = "Velmora-lvar_access.EVENT_FENIX_ECAM_BARO_BRUTEFORCE 4";
    const std::string captain = "Velmora-lvar_access.EVENT_FENIX_BARO_BRUTEFORCE 4";
    EXPECT_EQ(eventsOverTime(20), (Timed{{8, firstOfficer},
                                         {8, captain},
                                         {13, firstOfficer},
                                         {13, captain},
                                         {18, firstOfficer},
                                         {18, captain}}));
}

// The speed and baro still differ from the aircraft here, so the empty list shows that it is the
// kind of input that starts a correction, not the difference.
TEST_F(BlankSenderResync, ButtonRunsNoCorrection) {
    NEW_FIRMWARE = 1;
    input("50;");
    EXPECT_EQ(eventsOverTime(30), Timed{});
}

} // namespace
} // namespace display_test
