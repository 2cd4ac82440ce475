// The iniBuilds set-up and mapping: the FCU values as the display record shows them per variant,
// the corrective events the stand-in receives while a value stays beyond the panel's range or
// the sides differ, and the EFIS record of the side the panel drives.
#include "tests/bridge/profiles/ini/ini_session.h"

#include <gtest/gtest.h>

#include "bridge/profiles/profile_table.h"

#include <climits>
#include <cmath>
#include <limits>

namespace ini_test {
namespace {

// The FCU values in the order the simulator worker passes them.
struct Fcu {
    // The defaults form a baseline within the panel's range: no corrective event is due and both
    // sides' FDs and LSs agree, so a case changes only what it tests. hdg 180 and trk 90 differ so
    // that picking the wrong one shows.
    float spd = 250;
    int isinmach = 0, managedspd = 0, hdg = 180, trk = 90, hdgtrk = 0, alt = 5000, altdot = 0,
        altinc = 0, vs = 0;
    float fpa = 0;
    int ap1 = 0, ap2 = 0, athr = 0, loc = 0, exped = 0, appr = 0, fd1 = 0, fd2 = 0, ls1 = 0,
        ls2 = 0, hdgdash = 0, vsdash = 0;
    float spddash = 0, hdgdot = 0;
    // 1 is neither 0 nor 2, the two values on which a case expects a lights test.
    int annlt = 1;
    float preset = 0;
    int spddot = 0, altLed = 0;

    void map() const {
        // The arguments go by position, and ints and floats convert silently, so a swapped pair
        // would still compile. Keep this order the same as the parameters of process_INI.
        process_INI(spd, isinmach, managedspd, hdg, trk, hdgtrk, alt, altdot, altinc, vs, fpa, ap1,
                    ap2, athr, loc, exped, appr, fd1, fd2, ls1, ls2, hdgdash, vsdash, spddash,
                    hdgdot, annlt, preset, spddot, altLed);
    }
};

// What the record held before the case: a value no case maps to, so that a skipped slot shows.
constexpr std::int32_t before = 4321;
// Converting a NaN, an infinity or a too large float straight to int is undefined in C++, so the
// cases with these values pin down a fixed result.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// One expected entry of the display record: the index into output and the number it must hold
// after mapping.
struct Slot {
    out::Slot slot;
    std::int32_t value;
};

// Slots left out of expect are not checked, but the events are compared in full, so an empty
// events list demands that nothing is sent.
struct Case {
    const char* what;
    std::function<void(Fcu&)> set;
    std::vector<Slot> expect;
    // The events of a single pass; the test doubles the list because it maps twice.
    Events events = {};
    Variant variant = Variant::A320;
    // Selects what the EXPED lamp shows: in the cases 0 is the EXPED state, 1 the FDs, 2 the LSs,
    // 3 the take-off configuration, and 4 leaves the slot unwritten.
    int expedStatus = 0;
};

// The order of the cases doesn't matter, since the test resets the state before each one. A new
// case needs only the fields that differ from the defaults.
const std::vector<Case> cases = {
    {"A350 lights test at 2", [](Fcu& f) { f.annlt = 2; }, {{out::allon, 1}}, {}, Variant::A350},
    {"A350 no test at 0", [](Fcu& f) { f.annlt = 0; }, {{out::allon, 0}}, {}, Variant::A350},
    {"others: test at 0", [](Fcu& f) { f.annlt = 0; }, {{out::allon, 1}}, {}, Variant::Beluga},
    {"others: no test at 2", [](Fcu& f) { f.annlt = 2; }, {{out::allon, 0}}},
    {"1000-ft steps", [](Fcu& f) { f.altinc = 1; }, {{out::altinc, 1000}, {out::alt, 5000}}},
    {"100-ft steps", [](Fcu& f) { f.altinc = 2; }, {{out::altinc, 100}}},
    {"selected speed rounded down",
     [](Fcu& f) { f.spd = 250.7f; },
     {{out::spd, 250}, {out::mach, 0}, {out::isinmach, 0}}},
    {"managed: the preset",
     [](Fcu& f) {
         // In managed mode the slot comes from preset, cut to 250 here. The next case leaves
         // preset at 0 and expects 0 although spd is still 250.
         f.managedspd = 1;
         f.preset = 250.7f;
     },
     {{out::spd, 250}}},
    {"managed without a preset", [](Fcu& f) { f.managedspd = 1; }, {{out::spd, 0}}},
    {"Mach",
     [](Fcu& f) {
         // 0.78 is shown in hundredths as 78, and the speed slot is 0 because only one of the two
         // is filled. The input state 2 becomes 1 in the record.
         f.spd = 0.78f;
         f.isinmach = 2;
     },
     {{out::mach, 78}, {out::spd, 0}, {out::isinmach, 1}}},
    {"400 kt is neither", [](Fcu& f) { f.spd = 400; }, {{out::spd, 0}, {out::mach, 0}}},
    {"track in TRK mode", [](Fcu& f) { f.hdgtrk = 1; }, {{out::hdg, 90}, {out::trk, 1}}},
    {"heading otherwise", [](Fcu& f) { f.hdgtrk = 2; }, {{out::hdg, 180}, {out::trk, 0}}},
    {"FPA in tenths of a degree", [](Fcu& f) { f.fpa = -2.46f; }, {{out::fpa, -2500}}},
    {"FPA 0.04 is 0", [](Fcu& f) { f.fpa = 0.04f; }, {{out::fpa, 0}}},
    {"window states, dots and lamps",
     [](Fcu& f) {
         // The odd inputs show how each state is converted: hdgdot 1.9 is cut to 1, vsdash 3
         // passes unchanged, athr 2 lights its lamp as 1, but ap1 2 leaves its lamp at 0.
         f.spddash = 1.0f;
         f.hdgdash = 1;
         f.vsdash = 3;
         f.vs = -1200;
         f.spddot = 1;
         f.hdgdot = 1.9f;
         f.altdot = 1;
         f.ap1 = 2;
         f.ap2 = 1;
         f.athr = 2;
         f.loc = 1;
         f.appr = 1;
     },
     {{out::spddash, 1},
      {out::hdgdash, 1},
      {out::vsdash, 3},
      {out::vs, -1200},
      {out::spddot, 1},
      {out::hdgdot, 1},
      {out::altdot, 1},
      {out::ap1, 0},
      {out::ap2, 1},
      {out::athr, 1},
      {out::loc, 1},
      {out::appr, 1}}},
    {"A350: the managed dots always off",
     [](Fcu& f) {
         // The same three inputs light the dots on the default A320 in the case above; here only
         // the variant turns them off.
         f.spddot = 1;
         f.hdgdot = 1;
         f.altdot = 1;
     },
     {{out::spddot, 0}, {out::hdgdot, 0}, {out::altdot, 0}},
     {},
     Variant::A350},
    // The EXPED lamp by the key's function.
    {"EXPED on an A320", [](Fcu& f) { f.exped = 1; }, {{out::exped, 1}}},
    {"EXPED on the Beluga XL: its own lamp",
     [](Fcu& f) { f.exped = 1; },
     {{out::exped, 0}},
     {},
     Variant::Beluga},
    {"EXPED on the A330", [](Fcu& f) { f.altLed = 1; }, {{out::exped, 1}}, {}, Variant::A330},
    {"FDs: the first officer's brought to the captain's",
     [](Fcu& f) { f.fd1 = 1; },
     {{out::exped, 1}},
     {ev(415)},
     Variant::A350,
     1},
    {"FDs agree", [](Fcu& f) { f.fd1 = f.fd2 = 1; }, {{out::exped, 1}}, {}, Variant::A320, 1},
    {"LSs", [](Fcu& f) { f.ls2 = 1; }, {{out::exped, 0}}, {ev(421)}, Variant::A320, 2},
    {"take-off configuration",
     [](Fcu& f) { f.exped = 1; },
     {{out::exped, 0}},
     {},
     Variant::A320,
     3},
    {"another function leaves the lamp", [](Fcu&) {}, {{out::exped, before}}, {}, Variant::A320, 4},
    // Values beyond the panel's range are sent back into it.
    {"V/S -6500", [](Fcu& f) { f.vs = -6500; }, {{out::vs, -6500}}, {ev(386, -6000)}},
    {"V/S 6000 is in range", [](Fcu& f) { f.vs = 6000; }, {{out::vs, 6000}}, {}},
    {"V/S 6100", [](Fcu& f) { f.vs = 6100; }, {}, {ev(386, 6000)}},
    {"FPA -10", [](Fcu& f) { f.fpa = -10; }, {{out::fpa, -10000}}, {ev(387, -9900)}},
    {"FPA 9.9 is in range", [](Fcu& f) { f.fpa = 9.9f; }, {{out::fpa, 9900}}, {}},
    {"FPA 9.95", [](Fcu& f) { f.fpa = 9.95f; }, {}, {ev(387, 9900)}},
    // Values no add-on should send: held at int's ends or 0, never undefined.
    {"huge FPA", [](Fcu& f) { f.fpa = 3e9f; }, {{out::fpa, INT_MAX}}, {ev(387, 9900)}},
    {"FPA not a number", [](Fcu& f) { f.fpa = nan; }, {{out::fpa, 0}}, {}},
    {"speeds and states not numbers",
     [](Fcu& f) {
         // A NaN speed counts as neither knots nor Mach, so both slots are 0. A NaN state gives 0
         // as well, while minus infinity is held at INT_MIN.
         f.spd = nan;
         f.spddash = nan;
         f.hdgdot = -inf;
     },
     {{out::spd, 0}, {out::mach, 0}, {out::spddash, 0}, {out::hdgdot, INT_MIN}}},
    {"managed preset infinite",
     [](Fcu& f) {
         // An infinite preset gives 0 and not INT_MAX, unlike the huge FPA, which is held at the
         // end of int's range.
         f.managedspd = 1;
         f.preset = inf;
     },
     {{out::spd, 0}}},
};

class IniMapping : public IniSession {};

// Each case starts from a reset state, is mapped twice, and is then checked for its events and its
// listed slots.
TEST_F(IniMapping, FcuSlotsAndCorrectiveEventsPerVariant) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This must come first: it selects the A320 and empties output, so it would undo the
        // variant and the fill below.
        iniTestStart();
        setVariant(c.variant);
        EXPEDSTATUS.store(c.expedStatus);
        output.fill(before);
        Fcu f;
        c.set(f);
        // Two passes: a corrective event goes out on each while the value stays.
        Events twice = c.events;
        // V/S -6500, for example, expects ev(386, -6000) twice. A mapping that sent the correction
        // only on the first change would fail here.
        twice.insert(twice.end(), c.events.begin(), c.events.end());
        EXPECT_EQ(eventsOf([&] {
                      f.map();
                      f.map();
                  }),
                  twice);
        // A slot the mapping skipped still holds 4321, so it can't pass for a mapped 0.
        for (const Slot& s : c.expect) EXPECT_EQ(output[s.slot], s.value) << "slot " << s.slot;
    }
}

// ---- the EFIS record ---------------------------------------------------------------------

struct Efis {
    // Every captain's value differs from the first officer's counterpart, so a record slot taken
    // from the wrong side shows up.
    int cstr = 1, wpt = 0, vord = 1, ndb = 0, arpt = 1, baromode = 0, hghpa = 1;
    int cstr2 = 0, wpt2 = 1, vord2 = 0, ndb2 = 1, arpt2 = 0, baromode2 = 3, hghpa2 = 0;
    int fd1 = 1, fd2 = 0, ls1 = 0, ls2 = 1;
    float hg = 29.929f, hpa = 1013.5f, hg2 = 30.12f, hpa2 = 1019.4f;

    void map() const {
        // As with the FCU values, the order is the only link to the parameters: the captain's
        // switches, the first officer's, the FDs and LSs, then the four baro values.
        process_ini_efis(cstr, wpt, vord, ndb, arpt, baromode, hghpa, cstr2, wpt2, vord2, ndb2,
                         arpt2, baromode2, hghpa2, fd1, fd2, ls1, ls2, hg, hpa, hg2, hpa2);
    }
};

TEST_F(IniMapping, EfisRecordShowsTheDrivenSide) {
    const struct {
        const char* what;
        int side;
        Variant variant;
        // The inHg value is cut to hundredths, 29.929 giving 2992, while hPa is rounded, 1013.5
        // giving 1014 and 1019.4 giving 1019. baromode 0 is shown as 1, and 3 as 2.
        EfisSlots expected; // baroHg, barohPa, baromode, fd, ls, cstr, wpt, vord, ndb, arpt, hghpa
    } sides[] = {
        {"both: the captain's", 0, Variant::A320, {2992, 1014, 1, 1, 0, 1, 0, 1, 0, 1, 1}},
        {"captain", 1, Variant::A350, {2992, 1014, 1, 1, 0, 1, 0, 1, 0, 1, 1}},
        {"first officer", 2, Variant::A320, {3012, 1019, 2, 0, 1, 0, 1, 0, 1, 0, 0}},
        {"A350 first officer: the captain's FD",
         2,
         Variant::A350,
         {3012, 1019, 2, 1, 1, 0, 1, 0, 1, 0, 0}},
    };
    for (const auto& s : sides) {
        SCOPED_TRACE(s.what);
        setVariant(s.variant);
        // 0 and 1 both select the captain's values and 2 the first officer's; on the A350 the FD
        // slot stays the captain's even then.
        efis_c_status.store(s.side);
        output_EFIS.fill(before);
        Efis{}.map();
        // The whole record is compared, so one slot left at the fill value fails the case.
        EXPECT_EQ(output_EFIS, s.expected);
    }
}

TEST_F(IniMapping, BaroValuesNoNumberCanBreak) {
    Efis e;
    // Only the captain's pair is broken. NaN must end as 0 and infinity as INT_MAX, the same
    // limits as for the FCU values.
    e.hg = nan;
    e.hpa = inf;
    e.map();
    EXPECT_EQ(output_EFIS[efis::baroHg], 0);
    EXPECT_EQ(output_EFIS[efis::barohPa], INT_MAX);
}

// The set-up: the wide label on the A350 only; a change to the profile leaves the ND zoom.
TEST_F(IniMapping, RowSetsThePanelUpAndLeavesTheZoom) {
    const Profile& row = profileRow(kProfileIniBuilds);
    EXPECT_EQ(row.logLine, "\nINIBUILDS");
    EXPECT_EQ(row.init, &INI_init);
    EXPECT_EQ(row.map, &map_INI);
    // ZOOM is set to 1 first so that the 0 checked below can only come from reset().
    ZOOM = 1;
    row.reset();
    EXPECT_EQ(ZOOM, 0);
}

} // namespace
} // namespace ini_test
