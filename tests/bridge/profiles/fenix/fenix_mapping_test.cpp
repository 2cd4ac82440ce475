// The Fenix mapping: the read-backs as the blank-window record and the EFIS record show them,
// and the corrective events the stand-in receives for read-backs the panel cannot show.
#include "tests/bridge/profiles/fenix/fenix_session.h"

#include <gtest/gtest.h>

namespace fenix_test {
namespace {

// The FCU read-backs in the order the simulator worker passes them.
struct Fcu {
    // The defaults lie within the ranges and leave nothing to correct, so a case changes just the
    // fields it is about and any event it causes comes from that change.
    float speed = 250, heading = 180, altitude = 5000, vs = 0;
    // Zero for both FDs and both LSs means that each pair agrees; a case that wants a toggle has
    // to make them differ. An annunciator of 1 is bright, not the lights test.
    int speedDash = 0, headingDash = 0, vsDash = 0, altStep = 0, speedDot = 0, headingDot = 0,
        altitudeDot = 0, machMode = 0, trkMode = 0, ap1 = 0, ap2 = 0, athr = 0, loc = 0, exped = 0,
        ls1 = 0, ls2 = 0, fd1 = 0, fd2 = 0, appr = 0, annunciator = 1;

    // Const, because the mapping keeps its memory between passes in globals and not in this
    // struct: two fresh Fcu objects mapped in a row still count as consecutive passes.
    void map() const {
        // The arguments go by position, and neighbours share a type, so a swapped pair still
        // compiles. Note that the LS pair comes before the FD pair.
        process_fenix(speed, heading, altitude, vs, speedDash, headingDash, vsDash, altStep,
                      speedDot, headingDot, altitudeDot, machMode, trkMode, ap1, ap2, athr, loc,
                      exped, ls1, ls2, fd1, fd2, appr, annunciator);
    }
};

// What the record held before the case: a value no read-back of a case gives, so that a
// skipped slot shows.
constexpr std::int32_t before = 4321;

// One slot to check after the mapping. A case lists only the slots it is about; the others may
// hold anything.
struct Slot {
    blank::Slot slot;
    std::int32_t value;
};

// One mapping pass from a fresh start: `set` adjusts the default read-backs, and then both the
// events and the listed slots are compared.
struct Case {
    const char* what;
    std::function<void(Fcu&)> set;
    std::vector<Slot> expect;
    // The complete list for the pass: an empty one demands that nothing is sent.
    Events events;
    // The EXPED key's function, which decides what its lamp shows: the EXPED read-back at 0, the
    // captain's LS at 2, and off at 3.
    int expedStatus = 0;
};

// The speed is rounded before its range is tested, which is why 99.4 fails as 99. A value outside
// the range is not written and one event goes out instead: 294 above, 295 below, in knots and in
// Mach mode alike.
const std::vector<Case> cases = {
    {"knots round half away from zero", [](Fcu& f) { f.speed = 250.4f; }, {{blank::spd, 250}}, {}},
    {"250.5 kt is 251", [](Fcu& f) { f.speed = 250.5f; }, {{blank::spd, 251}}, {}},
    {"Mach x100 in Mach mode",
     [](Fcu& f) {
         f.speed = 78.0f;
         f.machMode = 1;
     },
     {{blank::mach, 78}, {blank::spd, before}},
     {}},
    {"speed above 400 kt: INC", [](Fcu& f) { f.speed = 405; }, {{blank::spd, before}}, {ev(294)}},
    {"99.4 kt rounds to 99: DEC",
     [](Fcu& f) { f.speed = 99.4f; },
     {{blank::spd, before}},
     {ev(295)}},
    {"Mach above 99: INC",
     [](Fcu& f) {
         f.speed = 100;
         f.machMode = 1;
     },
     {{blank::mach, before}},
     {ev(294)}},
    {"Mach below 10: DEC",
     [](Fcu& f) {
         f.speed = 9;
         f.machMode = 1;
     },
     {{blank::mach, before}},
     {ev(295)}},
    {"no speed read-back yet: nothing stepped",
     [](Fcu& f) { f.speed = 0; },
     {{blank::spd, before}},
     {}},
    {"no Mach read-back yet: nothing stepped",
     [](Fcu& f) {
         // Rounds to 0, which counts as no read-back rather than as a Mach below 10; otherwise
         // this would send 295 like the 9 above.
         f.speed = 0.2f;
         f.machMode = 1;
     },
     {{blank::mach, before}},
     {}},
    {"heading 360.2 is 360", [](Fcu& f) { f.heading = 360.2f; }, {{blank::hdg, 360}}, {}},
    {"heading -0.4 rounds to 0", [](Fcu& f) { f.heading = -0.4f; }, {{blank::hdg, 0}}, {}},
    {"heading -1 is skipped", [](Fcu& f) { f.heading = -1; }, {{blank::hdg, before}}, {}},
    {"heading 361 is skipped", [](Fcu& f) { f.heading = 361; }, {{blank::hdg, before}}, {}},
    {"altitude 99 is skipped", [](Fcu& f) { f.altitude = 99; }, {{blank::alt, before}}, {}},
    {"altitude 49000 is taken", [](Fcu& f) { f.altitude = 49000; }, {{blank::alt, 49000}}, {}},
    {"V/S -7000 while dashed: nothing",
     [](Fcu& f) {
         // Outside the V/S range, where -6100 sends 309 when the window is not dashed. The dash
         // takes the V/S out of the mapping altogether.
         f.vs = -7000;
         f.vsDash = 1;
     },
     {{blank::vs, before}, {blank::vsdash, 1}},
     {}},
    {"FPA mode takes -3000 into the FPA slot",
     [](Fcu& f) {
         // The same argument carries V/S or FPA, and trkMode decides which slot receives it. The
         // slot of the other mode is left as it was.
         f.vs = -3000;
         f.trkMode = 1;
     },
     {{blank::fpa, -3000}, {blank::vs, before}, {blank::trk, 1}},
     {}},
    {"FPA -9950 is out of range: DEC",
     [](Fcu& f) {
         // A trkMode of 2 also selects FPA. Out of range, FPA uses the same event as a V/S below
         // its range, 309.
         f.vs = -9950;
         f.trkMode = 2;
     },
     {{blank::fpa, before}},
     {ev(309)}},
    {"window states, dots, modes and lamps unchanged",
     [](Fcu& f) {
         // Values such as 7, 5 and 3 show that these slots take the read-back as it is and do not
         // reduce it to 0 or 1.
         f.speedDash = 7;
         f.headingDash = 1;
         f.vsDash = 0;
         f.speedDot = 1;
         f.headingDot = 5;
         f.altitudeDot = 1;
         f.ap1 = 1;
         f.ap2 = 3;
         f.athr = 1;
         f.loc = 1;
         f.appr = 1;
         f.altStep = 1;
         f.exped = 1;
     },
     {{blank::spddash, 7},
      {blank::hdgdash, 1},
      {blank::vsdash, 0},
      {blank::spddot, 1},
      {blank::hdgdot, 5},
      {blank::altdot, 1},
      {blank::isinmach, 0},
      {blank::ap1, 1},
      {blank::ap2, 3},
      {blank::athr, 1},
      {blank::loc, 1},
      {blank::appr, 1},
      {blank::altinc, 1},
      {blank::exped, 1}},
     {}},
    {"EXPED key as take-off configuration: lamp off",
     [](Fcu& f) { f.exped = 1; },
     {{blank::exped, 0}},
     {},
     3},
    {"EXPED key as LS: the captain's LS",
     [](Fcu& f) { f.ls1 = f.ls2 = 1; },
     {{blank::exped, 1}},
     {},
     2},
    {"lights test", [](Fcu& f) { f.annunciator = 2; }, {{blank::allon, 1}}, {}},
    {"lights bright is no test", [](Fcu& f) { f.annunciator = 1; }, {{blank::allon, 0}}, {}},
};

class FenixMapping : public FenixSession {};

TEST_F(FenixMapping, ReadBacksAsTheRecordShowsThem) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for every case, since the V/S, FD and LS one-shots remember earlier passes and
        // would swallow an event the next case expects.
        startState();
        EXPEDSTATUS.store(c.expedStatus);
        // The marker must go in before the mapping runs: an expected `before` then proves that the
        // slot was skipped, not that it was written with an old value.
        blankLCDoutput.fill(before);
        Fcu f;
        c.set(f);
        // The mapping runs inside eventsOf(), so the slot checks that follow see its result.
        EXPECT_EQ(eventsOf([&] { f.map(); }), c.events);
        for (const Slot& s : c.expect) EXPECT_EQ(blankLCDoutput[s.slot], s.value) << s.slot;
    }
}

// One pass after another: the V/S events go out once per excursion and direction, the FD and
// LS toggles once per disagreement.
struct Pass {
    std::function<void(Fcu&)> set;
    Events events;
};

// Passes of one sequence share the mapping's memory; only a new sequence starts afresh. The order
// of the passes is therefore part of what is tested.
struct Sequence {
    const char* what;
    // Selects which one-shot is live: 1 for the FDs, 2 for the LSs. At 0 neither pair is
    // corrected.
    int expedStatus;
    std::vector<Pass> passes;
};

const auto vs = [](float v) { return [v](Fcu& f) { f.vs = v; }; };
const auto fd = [](int fd1, int fd2) {
    return [fd1, fd2](Fcu& f) {
        f.fd1 = fd1;
        f.fd2 = fd2;
    };
};
const auto ls = [](int ls1, int ls2) {
    return [ls1, ls2](Fcu& f) {
        f.ls1 = ls1;
        f.ls2 = ls2;
    };
};

// In the first sequence 6100 sends 308 once, and 7000 stays silent as part of the same excursion.
// -6500 sends 309 without passing through the range, because the direction changed, and 1000
// re-arms both. An FD or LS pair re-arms when it agrees again. The toggle goes to the first
// officer's switch, 335 or 333, whichever of the two is on.
const std::vector<Sequence> sequences = {
    {"V/S above the range",
     0,
     {{vs(6100), {ev(308)}},
      {vs(6100), {}},
      {vs(7000), {}},
      {vs(-6500), {ev(309)}},
      {vs(1000), {}},
      {vs(6100), {ev(308)}}}},
    {"V/S below the range",
     0,
     {{vs(-6100), {ev(309)}}, {vs(-6100), {}}, {vs(-1000), {}}, {vs(-6001), {ev(309)}}}},
    {"FD one-shot",
     1,
     {{fd(1, 0), {ev(335)}},
      {fd(1, 0), {}},
      {fd(1, 1), {}},
      {fd(0, 1), {ev(335)}},
      {fd(0, 1), {}}}},
    {"LS one-shot",
     2,
     {{ls(1, 0), {ev(333)}}, {ls(1, 0), {}}, {ls(0, 0), {}}, {ls(0, 1), {ev(333)}}}},
    {"FD and LS differences leave the EXPED key's other roles alone",
     0,
     {{[](Fcu& f) {
           // Both pairs disagree here, so either correction would show if it ignored the EXPED
           // key's function.
           f.fd1 = 1;
           f.ls2 = 1;
       },
       {}}}},
};

TEST_F(FenixMapping, CorrectiveEventsGoOutOncePerExcursion) {
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.what);
        // Once per sequence and not per pass, or the one-shots would forget and every pass outside
        // the range would send again.
        startState();
        EXPEDSTATUS.store(s.expedStatus);
        for (std::size_t i = 0; i < s.passes.size(); ++i) {
            SCOPED_TRACE(i);
            // Each pass starts from the defaults, so nothing but the globals carries over from the
            // pass before.
            Fcu f;
            s.passes[i].set(f);
            EXPECT_EQ(eventsOf([&] { f.map(); }), s.passes[i].events);
        }
    }
}

// The profile may start before the add-on has answered (a first Fenix flight): the windows
// stay blank, and nothing is stepped.
TEST_F(FenixMapping, BeforeAnyReadBackTheWindowsStayBlank) {
    // The state without read-backs, unlike the startState() the other tests build on.
    fenixStartState();
    // The one read-back that has arrived: it is shown while the other windows are still blank.
    FENIX_ALT = 5000;
    EXPECT_EQ(eventsOf([] { map_fenix(); }), Events{});
    // 2 is the window state for blank, as opposed to 0 for a shown value and 1 for dashes.
    EXPECT_EQ(blankLCDoutput[blank::spddash], 2);
    EXPECT_EQ(blankLCDoutput[blank::hdgdash], 2);
    EXPECT_EQ(blankLCDoutput[blank::vsdash], 2);
    EXPECT_EQ(blankLCDoutput[blank::alt], 5000);
}

// Both passes run without a reset between them, so the second has to clear what the first left
// behind.
TEST_F(FenixMapping, InRangeVsAfterAnExcursionShowsAgain) {
    Fcu f;
    f.vs = 6100;
    f.map();
    f.vs = 1000;
    f.map();
    EXPECT_EQ(blankLCDoutput[blank::vs], 1000);
    // The excursion mark must be cleared too, or the next excursion would send no event.
    EXPECT_EQ(update_vs, 0);
}

// Each read-back a value of its own: the worker's mapping passes every one to its slot.
void loadDistinctReadBacks() {
    FENIX_SPD = 251;
    FENIX_HDG = 182;
    FENIX_ALT = 5003;
    FENIX_VS = 1404;
    FENIX_SPD_DASH = 21;
    FENIX_HDG_DASH = 22;
    // Has to stay 0: a dashed V/S is not mapped, and 1404 would never reach its slot.
    FENIX_VS_DASH = 0;
    FENIX_ALT_INC = 24;
    FENIX_SPDDOT = 25;
    FENIX_HDGDOT = 26;
    FENIX_ALTDOT = 27;
    // 28 is passed on as the mode but does not select Mach, so the 251 above still lands in the
    // speed slot.
    FENIX_SPDMACH = 28;
    // 0 keeps V/S mode; a 1 or 2 would send 1404 to the FPA slot.
    FENIX_HDGTRK = 0;
    FENIX_AP1 = 30;
    FENIX_AP2 = 31;
    FENIX_ATHR = 32;
    FENIX_LOC = 33;
    FENIX_EXPED = 34;
    FENIX_APPR = 35;
    // Not passed through: the lights test, 2, appears as 1 in its slot.
    FENIX_ALLON = 2;
    FENIX_FD1 = 41;
    FENIX_LS1 = 42;
    FENIX_FD2 = 43;
    FENIX_LS2 = 44;
    // Shown in hundredths, 2992; the hPa value 1013.4 is rounded to 1013.
    FENIX_EFIS_BARO_HG = 29.92f;
    FENIX_EFIS_BARO_HPA = 1013.4f;
    FENIX_EFIS_BARO_STD = 1;
    FENIX_EFIS_BARO_MODE = 1;
    FENIX_EFIS_CSTR = 51;
    FENIX_EFIS_WPT = 52;
    FENIX_EFIS_ARPT = 53;
    FENIX_EFIS_VORD = 54;
    FENIX_EFIS_NDB = 55;
    FENIX_ECAM_BARO_HG = 30.02f;
    // Becomes 1017: the half rounds up.
    FENIX_ECAM_BARO_HPA = 1016.5f;
    FENIX_ECAM_BARO_STD = 0;
    FENIX_ECAM_BARO_MODE = 0;
    FENIX_ECAM_CSTR = 61;
    FENIX_ECAM_WPT = 62;
    FENIX_ECAM_ARPT = 63;
    FENIX_ECAM_VORD = 64;
    FENIX_ECAM_NDB = 65;
}

TEST_F(FenixMapping, WorkerMappingPassesEveryReadBackToItsSlot) {
    loadDistinctReadBacks();
    map_fenix();
    // Compares the whole record, so the two slots not in use, Mach and FPA, must be 0. The values
    // stand in slot order, where the ALT step, 24, comes near the end.
    EXPECT_EQ(blankLCDoutput, (BlankSlots{21, 22, 0,  25,  26, 27,  28,   0,    30, 31, 32,
                                          33, 34, 35, 251, 0,  182, 5003, 1404, 0,  24, 1}));
    // Both sides driven: the captain's side, with FD1 and LS1.
    EXPECT_EQ(output_EFIS, (EfisSlots{2992, 1013, 1, 41, 42, 51, 52, 54, 55, 53, 1}));
}

TEST_F(FenixMapping, EfisSideFollowsTheSideThePanelDrives) {
    loadDistinctReadBacks();
    const struct {
        int side;
        EfisSlots expected;
    } sides[] = {
        {0, {2992, 1013, 1, 41, 42, 51, 52, 54, 55, 53, 1}},
        {1, {2992, 1013, 1, 41, 42, 51, 52, 54, 55, 53, 1}},
        // The first officer's: STD state 0 shows STD (2); 30.02 inHg and 1016.5 hPa.
        {2, {3002, 1017, 2, 43, 44, 61, 62, 64, 65, 63, 0}},
    };
    // The read-backs stay the same throughout and only the side changes. Side 2 follows side 1, so
    // a captain's value left in the record would show.
    for (const auto& s : sides) {
        SCOPED_TRACE(s.side);
        // Stored before the mapping, which chooses the read-backs by it on each call.
        efis_c_status.store(s.side);
        map_fenix();
        EXPECT_EQ(output_EFIS, s.expected);
    }
}

} // namespace
} // namespace fenix_test
