// The FCU display sender against a panel emulator: what reaches the panel, in which order,
// and when, over simulated time.
#include "tests/support/panel_fixture.h"

#include "bridge/sim/catalogues.h"
#include "platform/simconnect.h"
#include "tools/simulator/standin.h"
#include "tools/simulator/test_support.h"

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>

namespace display_test {
namespace {

using Changes = std::vector<std::pair<out::Slot, std::int32_t>>;

// Writes through to output alone, so an EFIS slot can't be changed this way; nothing reaches the
// panel until the next pass compares the record with its shadow.
void apply(const Changes& changes) {
    for (auto [slot, value] : changes) output[slot] = value;
}

// The EFIS part of a full refresh, in sending order. The baro number goes out three times: twice
// ahead of the mode pair "{1," and "@0,", and once more after the lamps.
const Commands cruiseEfis = {"_2992,", "_2992,", "{1,", "@0,", "51,", "40,",
                             "30,",    "20,",    "10,", "00,", "!0,", "_2992,"};

// The FCU part of a full refresh of the cruise record once the altitude has been sent.
const Commands cruiseFcuRefresh = {"S250,", "H180,", "A5000,", "V1200,", "I,",     "S250,",
                                   "O,",    "H180,", "W,",     "V1200,", "x,",     "m,",
                                   "q,",    "I,",    "S250,",  "W,",     "V1200,", "P,",
                                   "u,",    "T,",    "l,",     "e,",     "r,",     "B100,"};

// Takes the left list by value, so a shared constant such as cruiseEfis can be extended without
// being changed, and calls can be nested to build one expected pass from its parts.
Commands concat(Commands a, const Commands& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Picks the times of one command out of what idle returned and ignores other traffic. A command
// that never went out gives an empty list, and a repeated one gives one entry per sending.
std::vector<int> tenthsOf(const std::vector<std::pair<int, std::string>>& sent,
                          const std::string& command) {
    std::vector<int> at;
    for (const auto& [t, c] : sent)
        if (c == command) at.push_back(t);
    return at;
}

class DisplaySender : public PanelFixture {};

// With no altitude sent yet, the speed and heading numbers, which come ahead of the altitude in a
// pass, are held back. The vertical speed comes after "A5000," and so still goes out in the same
// pass.
TEST_F(DisplaySender, ProfileChangeSendsAltitudeFirstThenHeldValuesNextPass) {
    loadCruise();
    const Commands first = concat(
        concat({"Y,"}, cruiseEfis),
        {"A5000,", "V1200,", "I,", "S250,",  "O,", "H180,", "W,", "V1200,", "x,", "m,", "q,",
         "I,",     "S250,",  "W,", "V1200,", "P,", "u,",    "T,", "l,",     "e,", "r,", "B100,"});
    EXPECT_EQ(pass(0), first);
    // The two numbers held in the first pass follow now that the altitude has gone. The empty
    // third pass shows that nothing was left pending.
    EXPECT_EQ(pass(0), (Commands{"S250,", "H180,"}));
    EXPECT_EQ(pass(0), Commands{});
}

// The altitude-first rule and the altitude gate work together here: while ALT_send is 0 the
// altitude can't go, so no window command may go either. The EFIS part and the lamps don't depend
// on it.
TEST_F(DisplaySender, ClosedAltitudeGateHoldsEveryWindowAfterProfileChange) {
    loadCruise();
    ALT_send = 0;
    const Commands sent = pass(0);
    EXPECT_EQ(sent,
              concat(concat({"Y,"}, cruiseEfis), {"P,", "u,", "T,", "l,", "e,", "r,", "B100,"}));
    ALT_send = 1;
    // Opening the gate is enough to release the altitude, with no new change to the record. It has
    // to be the first command of that pass.
    EXPECT_EQ(pass(0)[0], "A5000,");
}

// Covers the shadow comparison: a slot is pending while it differs from what was last sent, so one
// change gives one command.
TEST_F(DisplaySender, ChangedSlotGoesOutOnceAndNeverAgainWhileUnchanged) {
    loadCruise();
    settle();
    output[out::ap2] = 1;
    EXPECT_EQ(pass(), Commands{"U,"});
    output[out::spd] = 260;
    output_EFIS[efis::ls] = 1;
    // The order follows the pass and not the assignments: the EFIS lamp goes ahead of the speed
    // although the speed was written first.
    EXPECT_EQ(pass(), (Commands{"41,", "S260,"}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pass(), Commands{});
}

// A reset makes every slot pending but leaves the altitude-first rule satisfied. Unlike after a
// profile change, speed and heading therefore go ahead of "A5000," in the same pass, and no second
// pass is needed.
TEST_F(DisplaySender, ResetResendsEverythingInOnePassOnceAltitudeWasSent) {
    loadCruise();
    settle();
    resetDISPLAY();
    EXPECT_EQ(pass(0), concat(concat({"Y,"}, cruiseEfis), cruiseFcuRefresh));
    EXPECT_EQ(pass(0), Commands{});
}

TEST_F(DisplaySender, NothingCountsAsSentWhileTheLinkIsClosed) {
    loadCruise();
    settle();
    // Holds the real port while p1 is null, which stands for a closed link. Both swaps are made
    // under panelLinkLock, and the second one puts the same handle back.
    HANDLE port = nullptr;
    {
        std::scoped_lock lock(panelLinkLock);
        std::swap(port, p1);
    }
    output[out::ap2] = 1;
    sendvalue(hooks);
    // The shadow must keep its old value when no command could be written. If it were updated
    // anyway, the lamp change would be lost, and "U," would not follow once the link is back.
    EXPECT_TRUE(fcuRecord().pending(out::ap2));
    {
        std::scoped_lock lock(panelLinkLock);
        std::swap(port, p1);
    }
    EXPECT_EQ(pass(), Commands{"U,"});
}

// A knob message closes the gates; the simulator's echo of the new value waits until the
// knob's window reopens: 0.5 s after the last message, 1.0 s when the panel reported the
// value (the altitude and baro always 1.0 s).
struct HoldCase {
    // The panel message that starts the hold. With a value after the comma, as in "13,260;", the
    // panel reports what it shows; "13;" reports the turn alone.
    const char* message;
    out::Slot slot;
    // The new value as the simulator would report it back, written to the slot before the message
    // is handled.
    std::int32_t echo;
    const char* command;
    // Counted in tenths of a second from the message, the unit in which idle reports its times, so
    // 10 stands for 1.0 s.
    int sentAfterTenths;
};

class KnobHold : public PanelFixture, public ::testing::WithParamInterface<HoldCase> {};

// The echo is in the record before the message arrives, so an open gate would send it in the very
// same pass. "U," proves that this pass did run and that the window alone was held.
TEST_P(KnobHold, EchoWaitsForTheKnobsWindow) {
    const HoldCase c = GetParam();
    loadCruise();
    settle();
    output[c.slot] = c.echo;
    output[out::ap2] = 1; // lamps are never held
    EXPECT_EQ(input(c.message), Commands{"U,"});
    const auto sent = idle(20);
    // The whole list is compared, so a second sending of the value, or any other command within
    // the 2.0 s, fails the test as well as a wrong time.
    EXPECT_EQ(sent, (std::vector<std::pair<int, std::string>>{{c.sentAfterTenths, c.command}}));
}

// The pairs differ by the reported value: "13,260;" holds the speed for 10 tenths and "13;" for 5.
// The altitude takes 10 either way. The last row shows that a button message, "50;", also holds a
// window for 5 tenths.
INSTANTIATE_TEST_SUITE_P(Knobs, KnobHold,
                         ::testing::Values(HoldCase{"13,260;", out::spd, 260, "S260,", 10},
                                           HoldCase{"13;", out::spd, 260, "S260,", 5},
                                           HoldCase{"3,190;", out::hdg, 190, "H190,", 10},
                                           HoldCase{"4;", out::hdg, 190, "H190,", 5},
                                           HoldCase{"21,1500;", out::vs, 1500, "V1500,", 10},
                                           HoldCase{"22;", out::vs, 1500, "V1500,", 5},
                                           HoldCase{"17,6000;", out::alt, 6000, "A6000,", 10},
                                           HoldCase{"18;", out::alt, 6000, "A6000,", 10},
                                           HoldCase{"50;", out::spd, 260, "S260,", 5}));

TEST_F(DisplaySender, ReportsAndCheckAnswersDoNotCountAsPanelInput) {
    loadCruise();
    settle();
    output[out::spd] = 260;
    // The read begins with the check answer: the knob message behind it does not hold.
    EXPECT_EQ(input("901;13,260;"), Commands{"S260,"});
    // A report that stands alone in the read leaves the gates open too, so the heading goes out in
    // the same pass.
    output[out::hdg] = 200;
    EXPECT_EQ(input("956;"), Commands{"H200,"});
}

// Each message restarts the 1.0 s hold. The gaps of 0.8 s are shorter than that, so the gates stay
// closed however long the turning goes on.
TEST_F(DisplaySender, FurtherKnobMessagesKeepTheValueHeld) {
    loadCruise();
    settle();
    output[out::spd] = 255;
    input("13,255;");
    for (int i = 0; i < 4; ++i) {
        idle(8);
        // Every round overwrites the value still waiting. When the gates open at last, the latest
        // one, 256 + 3 = 259, is what the panel gets, and the values in between are absent from
        // the final list.
        output[out::spd] = 256 + i;
        EXPECT_EQ(input("13,256;", 1), Commands{});
    }
    const auto sent = idle(20);
    EXPECT_EQ(sent, (std::vector<std::pair<int, std::string>>{{9, "S259,"}}));
}

// The hold-off runs on simulator time divided by the simulation rate, so it lasts the same
// real time at any rate; without a rate the clock stands and the gates stay closed.
class RateScaling : public PanelFixture,
                    public ::testing::WithParamInterface<std::pair<float, std::optional<int>>> {};

// The times are in tenths of simulator time, which runs faster at a higher rate. At rate 2 the
// value goes out after 20 tenths, and 20 / 2 = 10 tenths, or 1.0 s, of real time. The 60 tenths of
// idling leave room for the longest case, 40 tenths at rate 4.
TEST_P(RateScaling, HoldOffLastsTheSameRealTime) {
    const auto [rate, sentAfter] = GetParam();
    loadCruise();
    settle();
    LHY1 = rate;
    output[out::spd] = 260;
    input("13,260;");
    const auto at = tenthsOf(idle(60), "S260,");
    if (sentAfter)
        EXPECT_EQ(at, std::vector<int>{*sentAfter});
    else
        EXPECT_TRUE(at.empty());
}

// The empty optional in the last row expects no sending at all: at rate 0 the value must still be
// held when the idling ends.
INSTANTIATE_TEST_SUITE_P(Rates, RateScaling,
                         ::testing::Values(std::pair<float, std::optional<int>>{1.0f, 10},
                                           std::pair<float, std::optional<int>>{2.0f, 20},
                                           std::pair<float, std::optional<int>>{4.0f, 40},
                                           std::pair<float, std::optional<int>>{0.5f, 5},
                                           std::pair<float, std::optional<int>>{0.0f, {}}));

// The counter runs from 0 to 99 and starts over. From 95 to 4 the plain difference is -91; with
// 100 added it is 9, still short of the 10 tenths the speed needs, so the next tenth opens the
// gate.
TEST_F(DisplaySender, ClockCountsAcrossTheTenSecondWrapOfSimulatorTime) {
    tenths_ = 1095; // 109.5 s: the tenths counter reads 95
    restoreStartState();
    loadCruise();
    settle();
    output[out::spd] = 260;
    input("13,260;");
    EXPECT_EQ(pass(9), Commands{}); // 110.4 s: counter 4, 0.9 s since the input
    EXPECT_EQ(pass(1), Commands{"S260,"});
}

// Requests at 50, 150 and 250 tenths fit into the 260 idled; the next would be due at 350. The
// size check shows that nothing else is sent on an idle panel.
TEST_F(DisplaySender, AltitudeStepRequestAfterFiveSecondsIdleThenEveryTen) {
    loadCruise();
    settle();
    input("50;");
    const auto sent = idle(260);
    EXPECT_EQ(tenthsOf(sent, "6,"), (std::vector<int>{50, 150, 250}));
    EXPECT_EQ(sent.size(), 3u);
    // Input restarts the idle count.
    input("51;");
    // Without the restart, the next request would come 350 - 260 = 90 tenths on, outside these 60.
    // Finding one at 50 shows that the count began again.
    EXPECT_EQ(tenthsOf(idle(60), "6,"), std::vector<int>{50});
}

// A unit of -1 selects neither number, so the baro slots and the unit itself stay pending without
// being sent. The rest of the EFIS part must not wait for them.
TEST_F(DisplaySender, UnknownBaroUnitKeepsTheNumbersUnsentWhileModeAndLampsGo) {
    loadCruise();
    output_EFIS[efis::hghpa] = -1;
    const Commands first = pass(0);
    // Skips the leading "Y," and takes the next nine commands: the twelve of cruiseEfis without
    // its three baro numbers.
    const Commands efisPart(first.begin() + 1, first.begin() + 10);
    EXPECT_EQ(efisPart, (Commands{"{1,", "@0,", "51,", "40,", "30,", "20,", "10,", "00,", "!0,"}));
    // Lets out the speed and heading held by the altitude-first rule, so that the next pass shows
    // the baro slots alone.
    pass(0);
    EXPECT_EQ(pass(0), Commands{});
    EXPECT_TRUE(efisRecord().pending(efis::baroHg));
    EXPECT_TRUE(efisRecord().pending(efis::barohPa));
    EXPECT_TRUE(efisRecord().pending(efis::hghpa));
    output_EFIS[efis::hghpa] = 1;
    // Once the unit is known, its own number goes out, here the hPa one with the "#" prefix
    // instead of "_".
    EXPECT_EQ(pass(0), (Commands{"#1013,", "#1013,"}));
    EXPECT_EQ(pass(0), Commands{});
}

// Leaving mode 2 has to send the number again although it hasn't changed, since the panel showed
// no number in that mode. Entering mode 2 sends just the mode pair.
TEST_F(DisplaySender, LeavingStandardBaroShowsTheNumberAgain) {
    loadCruise();
    output_EFIS[efis::baromode] = 2;
    settle();
    output_EFIS[efis::barohPa] = 1020; // not the unit shown: stays unsent
    EXPECT_EQ(pass(), Commands{});
    output_EFIS[efis::baromode] = 0;
    EXPECT_EQ(pass(), (Commands{"_2992,", "_2992,", "{1,", "@0,", "_2992,"}));
    output_EFIS[efis::baromode] = 2;
    EXPECT_EQ(pass(), (Commands{"{0,", "@2,"}));
}

// A step other than 100 or 1000 has no command. Its slot stays pending rather than being marked as
// sent, and the next valid step then goes out normally.
TEST_F(DisplaySender, OnlyTheTwoAltitudeStepsReachThePanel) {
    loadCruise();
    settle();
    output[out::altinc] = 500;
    EXPECT_EQ(pass(), Commands{});
    EXPECT_TRUE(fcuRecord().pending(out::altinc));
    output[out::altinc] = 1000;
    EXPECT_EQ(pass(), Commands{"B1000,"});
}

// Changes made together with the start of the display test are not sent one by one. They surface
// in the refresh that follows it, as "S260,", "U," and "41," in place of the cruise values.
TEST_F(DisplaySender, DisplayTestThenFullRefresh) {
    loadCruise();
    settle();
    output[out::allon] = 1;
    output[out::ap2] = 1;
    output[out::spd] = 260;
    output_EFIS[efis::ls] = 1;
    EXPECT_EQ(pass(), (Commands{"i,", "o,", "y,", "w,", "{0,", "N,"}));
    // The test commands go out on the change alone; the lamp, speed and EFIS changes stay unsent
    // while the test is on.
    EXPECT_EQ(pass(), Commands{});
    output[out::allon] = 0;
    const Commands refresh =
        concat(concat({"Y,"}, {"_2992,", "_2992,", "{1,", "@0,", "51,", "41,", "30,", "20,", "10,",
                               "00,", "!0,", "_2992,"}),
               {"S260,",  "H180,",  "A5000,", "V1200,", "I,", "S260,", "O,",    "H180,",
                "W,",     "V1200,", "x,",     "m,",     "q,", "I,",    "S260,", "W,",
                "V1200,", "P,",     "U,",     "T,",     "l,", "e,",    "r,",    "B100,"});
    EXPECT_EQ(pass(), refresh);
    EXPECT_EQ(pass(), Commands{});
}

// Window states and modes: from the cruise record settled with `before` applied, `change`
// gives exactly `expected`.
struct ModeCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    Changes before;
    Changes change;
    Commands expected;
};

class ModeSwitch : public PanelFixture, public ::testing::WithParamInterface<ModeCase> {};

// The state in before is settled first, so its own commands don't mix with those of change. The
// comparison is exact and includes the order.
TEST_P(ModeSwitch, SendsTheWindowsCommands) {
    const ModeCase& c = GetParam();
    loadCruise();
    apply(c.before);
    settle();
    apply(c.change);
    EXPECT_EQ(pass(), c.expected);
}

// In the vsdash slot 0 shows the number, 1 dashes, and 3 turns the window off. With 2 the enable
// follows the mode: "w," for V/S and "W," for FPA. The trk slot selects which number counts, so a
// V/S change in FPA mode expects no command. A window that is shown again gets its number on both
// sides of the enable, as in "S250,", "I,", "S250,".
const ModeCase modeCases[] = {
    {"KnotsToMach", {}, {{out::isinmach, 1}}, {"M78,", "I,", "M78,"}},
    {"MachToKnots", {{out::isinmach, 1}}, {{out::isinmach, 0}}, {"S250,", "I,", "S250,"}},
    {"SpeedDashed", {}, {{out::spddash, 1}}, {"i,", "d,"}},
    {"MachDashed", {{out::isinmach, 1}}, {{out::spddash, 1}}, {"i,", "D,"}},
    {"SpeedShownAgain", {{out::spddash, 1}}, {{out::spddash, 0}}, {"S250,", "I,", "S250,"}},
    {"HeadingDashed", {}, {{out::hdgdash, 1}}, {"o,", "h,"}},
    {"HeadingShownAgain", {{out::hdgdash, 1}}, {{out::hdgdash, 0}}, {"H180,", "O,", "H180,"}},
    {"HdgVsToTrkFpa", {}, {{out::trk, 1}}, {"F2500,", "W,", "F2500,"}},
    {"TrkFpaToHdgVs", {{out::trk, 1}}, {{out::trk, 0}}, {"V1200,", "W,", "V1200,"}},
    {"VsDashed", {}, {{out::vsdash, 1}}, {"w,", "v,"}},
    {"FpaDashed", {{out::trk, 1}}, {{out::vsdash, 1}}, {"w,", "f,"}},
    {"VsShownAfterDashes", {{out::vsdash, 1}}, {{out::vsdash, 0}}, {"V1200,", "W,", "V1200,"}},
    {"ModeChangeWhileDashed", {{out::vsdash, 1}}, {{out::trk, 1}}, {"w,", "f,"}},
    {"WindowOff", {}, {{out::vsdash, 3}}, {"w,"}},
    {"ModeChangeWhileWindowOff", {{out::vsdash, 3}}, {{out::trk, 1}}, {"W,", "F2500,"}},
    {"EnableFollowsModeVs", {}, {{out::vsdash, 2}}, {"w,", "V1200,"}},
    {"EnableFollowsModeFpa", {{out::trk, 1}}, {{out::vsdash, 2}}, {"W,", "F2500,"}},
    {"ModeChangeEnableFollowsMode", {{out::vsdash, 2}}, {{out::trk, 1}}, {"F2500,", "W,"}},
    {"VsChangeInFpaModeNotSent", {{out::trk, 1}}, {{out::vs, 1500}}, {}},
    {"ManagedDots", {}, {{out::spddot, 1}, {out::hdgdot, 0}, {out::altdot, 1}}, {"z,", "s,", "a,"}},
};

INSTANTIATE_TEST_SUITE_P(Modes, ModeSwitch, ::testing::ValuesIn(modeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplaySender, WindowOffStaysQuietWhileStateAndModeStay) {
    loadCruise();
    settle();
    output[out::vsdash] = 3;
    EXPECT_EQ(pass(), Commands{"w,"});
    // A new number alone must not wake the window: with the state still 3, the change gives no
    // command in either pass.
    output[out::vs] = 1800;
    EXPECT_EQ(pass(), Commands{});
    EXPECT_EQ(pass(), Commands{});
}

// A profile with a re-synchronisation (FSLabs): after a knob turn, up to three of them 1.0 s
// apart, then the gates open 2.0 s after the last; a button press after the tries are used up
// gives none.
TEST_F(DisplaySender, FslabsResynchronisesBeforeReopening) {
    // An empty function is enough: the sender has something to call, and the test looks at the
    // timing alone.
    hooks.resync = [] {};
    loadCruise();
    settle();
    output[out::spd] = 260;
    input("13,260;");
    // Three tries 1.0 s apart end at 3.0 s, and the gates open 2.0 s later, which makes 50 tenths.
    EXPECT_EQ(tenthsOf(idle(60), "S260,"), std::vector<int>{50});
    // With the tries used up, the button press below waits just the final 2.0 s, or 20 tenths. The
    // knob turn after it brings the tries back, and with them the 50 tenths.
    EXPECT_EQ(FSL_wait, 4);
    output[out::spd] = 270;
    input("50;");
    EXPECT_EQ(tenthsOf(idle(30), "S270,"), std::vector<int>{20});
    output[out::spd] = 280;
    input("13,280;");
    EXPECT_EQ(tenthsOf(idle(60), "S280,"), std::vector<int>{50});
}

// The FlyByWire T.O CONFIG event with data 0 goes to the simulator every ten seconds of the
// free-running clock, with or without panel input, and only on a profile whose row releases
// it (the FlyByWire rows).
class TakeOffConfig : public PanelFixture {
  protected:
    // The simulator has to be listening and started before the client connects, and the connection
    // has to be open before initcommands runs. A failed assertion ends the set-up at that point.
    void SetUp() override {
        PanelFixture::SetUp();
        sim_ = std::make_unique<standin::Standin>(standin::Scenario{}, endpoint_.port());
        std::string error;
        ASSERT_TRUE(sim_->listen(error, true)) << error;
        sim_->start();
        ASSERT_EQ(standin::openWhenAnswered(hSimconnect), SIMCONNECT_S_OK);
        initcommands();
    }

    void TearDown() override {
        // Undoes the set-up in reverse: the client closes while its simulator still exists, and
        // the global handle is cleared so that no later code uses a closed connection.
        SimConnect_Close(hSimconnect);
        hSimconnect = nullptr;
        sim_.reset();
        PanelFixture::TearDown();
    }

    // The T.O CONFIG events the simulator has received, once everything sent before has
    // arrived (a marker event behind them shows that).
    int toConfigEvents() {
        constexpr int marker = 621;
        // Travels over the same connection as the events to be counted, so it arrives behind them.
        // The incremented data value tells this marker from those of earlier calls.
        SimConnect_TransmitClientEvent(hSimconnect, SIMCONNECT_OBJECT_ID_USER, marker, ++markers_,
                                       SIMCONNECT_GROUP_PRIORITY_HIGHEST,
                                       SIMCONNECT_EVENT_FLAG_GROUPID_IS_PRIORITY);
        // The closing tab ends the number, so marker 1 can't be found inside marker 10.
        const std::string markerRecord =
            "event\tVelmora-lvar_access.EVENT_FENIX_toconf\t" + std::to_string(markers_) + "\t";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            // Starts from zero in each round because records() is read from its beginning every
            // time; carrying the count over would count events twice.
            int events = 0;
            bool markerSeen = false;
            for (const auto& r : sim_->records()) {
                if (r.find("event\tVelmora-lvar_access.EVENT_FBW_toconf\t0\t0\t1\t16") !=
                    std::string::npos)
                    ++events;
                if (r.find(markerRecord) != std::string::npos) markerSeen = true;
            }
            // The count is complete only once the marker is there; before that, events may still
            // be on their way.
            if (markerSeen) return events;
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the simulator did not receive the events";
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

  private:
    standin::TestEndpoint endpoint_;
    std::unique_ptr<standin::Standin> sim_;
    unsigned markers_ = 0;
};

// The first event is due at 5.0 s and the next ten seconds later: 60 + 39 tenths fall just short
// of it, and one more reaches 100. The knob message in between neither delays the event nor adds
// one.
TEST_F(TakeOffConfig, EveryTenSecondsOnTheFlyByWireProfileOnly) {
    hooks.everyTenSeconds = releaseToConfig;
    loadCruise();
    settle();
    idle(44);
    EXPECT_EQ(toConfigEvents(), 0);
    idle(1); // 5.0 s on the clock
    EXPECT_EQ(toConfigEvents(), 1);
    idle(60);
    input("13,260;"); // panel input does not hold it back
    idle(39);
    EXPECT_EQ(toConfigEvents(), 1);
    idle(1);
    EXPECT_EQ(toConfigEvents(), 2);
    // With the hook cleared the count has to stay at 2, although 20 s cover two further periods.
    hooks.everyTenSeconds = nullptr; // the stock profile's row
    idle(200);
    EXPECT_EQ(toConfigEvents(), 2);
}

} // namespace
} // namespace display_test
