// The FSLabs mapping: the read-backs as the FCU record and the EFIS record show them, and the
// one-shot FD and LS sync events the stand-in receives for the EXPED key's functions.
#include "tests/bridge/profiles/fsl/fsl_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace fsl_test {
namespace {

// The FCU read-backs in the order the simulator worker passes them.
struct Fcu {
    int speed = 250, altitude = 5000, heading = 180, vs = 0, machMode = 0, speedDot = 0,
        speedDash = 0, headingDot = 0, headingDash = 0, altitudeDot = 0, vsState = 0, trkMode = 0,
        ap1 = 0, ap2 = 0, athr = 0, loc = 0, exped = 0, appr = 0, fd1 = 0, fd2 = 0, ls1 = 0,
        ls2 = 0, altStep = 0, lightsTest = 0;

    void map() const {
        process_FSL(speed, altitude, heading, vs, machMode, speedDot, speedDash, headingDot,
                    headingDash, altitudeDot, vsState, trkMode, ap1, ap2, athr, loc, exped, appr,
                    fd1, fd2, ls1, ls2, altStep, lightsTest);
    }
};

// What the record held before the case: a value no read-back of a case gives, so that a
// skipped slot shows.
constexpr std::int32_t before = 4321;

struct Slot {
    out::Slot slot;
    std::int32_t value;
};

struct Case {
    const char* what;
    std::function<void(Fcu&)> set;
    std::vector<Slot> expect;
    Events events = {};
    int expedStatus = 0;
};

const std::vector<Case> cases = {
    {"speed in knots: both speed slots",
     [](Fcu&) {},
     {{out::spd, 250}, {out::mach, 250}, {out::isinmach, 0}}},
    {"Mach x100 in Mach mode",
     [](Fcu& f) {
         f.speed = 78;
         f.machMode = 1;
     },
     {{out::spd, 78}, {out::mach, 78}, {out::isinmach, 1}}},
    {"heading, altitude and V/S unchanged",
     [](Fcu& f) {
         f.heading = 361;
         f.altitude = 50;
         f.vs = 1500;
     },
     {{out::hdg, 361}, {out::alt, 50}, {out::vs, 1500}, {out::fpa, before}}},
    {"FPA -3.0 degrees in TRK/FPA mode",
     [](Fcu& f) {
         f.vs = -30;
         f.trkMode = 1;
     },
     {{out::vs, -30}, {out::fpa, -3000}, {out::trk, 1}}},
    {"-99 tenths is still an angle", [](Fcu& f) { f.vs = -99; }, {{out::fpa, -9900}}},
    {"100 is not", [](Fcu& f) { f.vs = 100; }, {{out::vs, 100}, {out::fpa, before}}},
    {"window states, dots and the lights test unchanged",
     [](Fcu& f) {
         f.speedDash = 1;
         f.headingDash = 1;
         f.vsState = 3;
         f.speedDot = 1;
         f.headingDot = 1;
         f.altitudeDot = 1;
         f.lightsTest = 1;
     },
     {{out::spddash, 1},
      {out::hdgdash, 1},
      {out::vsdash, 3},
      {out::spddot, 1},
      {out::hdgdot, 1},
      {out::altdot, 1},
      {out::allon, 1}}},
    {"lights lit from 45",
     [](Fcu& f) {
         f.ap1 = 45;
         f.ap2 = 44;
         f.athr = 100;
         f.loc = 0;
         f.appr = 46;
     },
     {{out::ap1, 1}, {out::ap2, 0}, {out::athr, 1}, {out::loc, 0}, {out::appr, 1}}},
    {"ALT step 10 is 1000 ft", [](Fcu& f) { f.altStep = 10; }, {{out::altinc, 1000}}},
    {"ALT step 0 is 100 ft", [](Fcu& f) { f.altStep = 0; }, {{out::altinc, 100}}},
    {"any other ALT step is 100 ft", [](Fcu& f) { f.altStep = 5; }, {{out::altinc, 100}}},
    // The EXPED lamp by the key's function, with the first officer's side kept in step.
    {"EXPED lamp lit", [](Fcu& f) { f.exped = 45; }, {{out::exped, 1}}},
    {"EXPED lamp dark", [](Fcu& f) { f.exped = 44; }, {{out::exped, 0}}},
    {"FD: both on", [](Fcu& f) { f.fd1 = f.fd2 = 100; }, {{out::exped, 1}}, {}, 1},
    {"FD: the first officer's off is pressed",
     [](Fcu& f) { f.fd1 = 100; },
     {{out::exped, 1}},
     {ev(848)},
     1},
    {"FD: two lit levels agree",
     [](Fcu& f) {
         f.fd1 = 100;
         f.fd2 = 80;
     },
     {{out::exped, 1}},
     {},
     1},
    {"FD: two dark levels agree",
     [](Fcu& f) {
         f.fd1 = 44;
         f.fd2 = 0;
     },
     {{out::exped, 0}},
     {},
     1},
    {"LS: the first officer's on is pressed",
     [](Fcu& f) { f.ls2 = 100; },
     {{out::exped, 0}},
     {ev(849)},
     2},
    {"LS compares the LS levels, not the FD levels",
     [](Fcu& f) {
         f.fd1 = 100;
         f.ls1 = f.ls2 = 100;
     },
     {{out::exped, 1}},
     {},
     2},
    {"take-off configuration: dark",
     [](Fcu& f) { f.exped = f.fd1 = f.ls1 = 100; },
     {{out::exped, 0}},
     {},
     3},
    {"a function outside 0 to 3 leaves the lamp",
     [](Fcu& f) { f.exped = f.fd1 = 100; },
     {{out::exped, before}},
     {},
     4},
};

class FslMapping : public FslSession {};

TEST_F(FslMapping, EachCaseFillsItsSlotsAndSendsItsSyncEvents) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startState();
        output.fill(before);
        EXPEDSTATUS.store(c.expedStatus);
        Fcu f;
        c.set(f);
        EXPECT_EQ(eventsOf([&] { f.map(); }), c.events);
        for (const Slot& s : c.expect) EXPECT_EQ(output[s.slot], s.value) << "slot " << s.slot;
    }
}

// A difference gets one event however many passes it lasts; the latch opens again only once
// the two sides have agreed.  The FD latch and the LS latch are apart.
TEST_F(FslMapping, OneSyncEventUntilTheSidesAgreeOnce) {
    EXPEDSTATUS.store(2);
    Fcu f;
    f.ls1 = 100;
    EXPECT_EQ(eventsOf([&] { f.map(); }), Events{ev(849)});
    EXPECT_EQ(eventsOf([&] { f.map(); }), Events{});
    EXPECT_EQ(eventsOf([&] { f.map(); }), Events{});
    EXPECT_EQ(FBW_LS_SYNC, 1);
    EXPECT_EQ(FBW_FD_SYNC, 0);
    f.ls2 = 100;
    EXPECT_EQ(eventsOf([&] { f.map(); }), Events{});
    EXPECT_EQ(FBW_LS_SYNC, 0);
    f.ls2 = 0;
    EXPECT_EQ(eventsOf([&] { f.map(); }), Events{ev(849)});
    // The FD function meets its own latch open.
    EXPEDSTATUS.store(1);
    f.fd1 = 100;
    EXPECT_EQ(eventsOf([&] { f.map(); }), Events{ev(848)});
    EXPECT_EQ(FBW_LS_SYNC, 1);
}

// One EFIS side's read-backs in the order the worker passes them.
struct Side {
    int baro = 1013, mode = 0, unit = 0, std = 0, cstr = 0, wpt = 0, vord = 0, ndb = 0, arpt = 0,
        fd = 0, ls = 0;
};
void mapEfis(const Side& s1, const Side& s2) {
    process_FSL_EFIS(s1.baro, s1.mode, s1.unit, s1.std, s1.cstr, s1.wpt, s1.vord, s1.ndb, s1.arpt,
                     s1.fd, s1.ls, s2.baro, s2.mode, s2.unit, s2.std, s2.cstr, s2.wpt, s2.vord,
                     s2.ndb, s2.arpt, s2.fd, s2.ls);
}

struct EfisCase {
    const char* what;
    int shown; // efis_c_status
    Side captain, firstOfficer;
    EfisSlots expect; // baroHg, barohPa, baromode, fd, ls, cstr, wpt, vord, ndb, arpt, hghpa
};

const std::vector<EfisCase> efisCases = {
    {"first officer's side in inHg", 2, {}, {2992, 3, 1}, {2992, 2992, 3, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"both sides driven: the captain's, hPa",
     0,
     {1013, 1, 0},
     {2992, 3, 1},
     {1013, 1013, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"captain's side: any unit but 1 is hPa",
     1,
     {1013, 1, 5},
     {},
     {1013, 1013, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"STD whatever the mode", 0, {1013, 1, 1, 1}, {}, {1013, 1013, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"lamps lit from 45",
     0,
     {1013, 0, 0, 0, 45, 44, 100, 0, 46, 45, 44},
     {},
     {1013, 1013, 0, 1, 0, 1, 0, 1, 0, 1, 1}},
    {"the first officer's lamps",
     2,
     {1013, 0, 0, 0, 100, 100, 100, 100, 100, 100, 100},
     {1000, 0, 0, 0, 0, 0, 0, 45, 0, 0, 45},
     {1000, 1000, 0, 0, 1, 0, 0, 0, 1, 0, 1}},
};

TEST_F(FslMapping, EfisShowsTheDrivenSide) {
    for (const EfisCase& c : efisCases) {
        SCOPED_TRACE(c.what);
        output_EFIS.fill(before);
        efis_c_status.store(c.shown);
        mapEfis(c.captain, c.firstOfficer);
        EXPECT_EQ(output_EFIS, c.expect);
    }
}

} // namespace
} // namespace fsl_test
