// The FlyByWire set-up and mappings: the variant question, the set-up on the panel's wire, the
// read-backs as the FCU and EFIS records show them in both variants, and the one-shot side
// syncs the stand-in receives over several passes.
#include "tests/bridge/profiles/fbw/fbw_session.h"

#include <gtest/gtest.h>

#include "bridge/panel/panel_link.h"
#include "bridge/profiles/kit/sync_latches.h"

#include <functional>

namespace fbw_test {
namespace {

// The FCU read-backs in the order the simulator worker passes them.
struct Fcu {
    // With these defaults the two sides' flight director, LS and VV switches agree and 250 is a
    // knots value, so a case changes only the fields it is about and no side sync comes due by
    // accident.
    float spd = 250, alt = 5000, hdg = 270, vs = 0, fpa = 0;
    int athr = 0, loc = 0, appr = 0, isinmach = 0, altdot = 0, spddot = 0, hdgdot = 0, fd = 0,
        fd2 = 0, ap1 = 0, ap2 = 0, trk = 0, altinc = 100, spddash = 0, hdgdash = 0, vsdash = 0,
        ls = 0, ls2 = 0, ann = 1, exped = 0, a380_ls1 = 0, a380_ls2 = 0, vv1 = 0, vv2 = 0;

    // Both variants take the same arguments in the same order, so one call serves either. The
    // arguments are positional and nearly all int, so two swapped names would still compile and
    // only show as failing cases.
    void map(bool newVariant) const {
        (newVariant ? process_fbw_new : process_fbw)(spd, alt, hdg, vs, fpa, athr, loc, appr,
                                                     isinmach, altdot, spddot, hdgdot, fd, fd2, ap1,
                                                     ap2, trk, altinc, spddash, hdgdash, vsdash, ls,
                                                     ls2, ann, exped, a380_ls1, a380_ls2, vv1, vv2);
    }
};

// What the records held before a case: a value no read-back of a case gives, so that a slot
// left unchanged shows.
constexpr std::int32_t before = 4321;

// The slot type is a parameter because the FCU and EFIS records are indexed by separate
// enumerations, out::Slot and efis::Slot.
template <class SlotT> struct SlotIs {
    SlotT slot;
    std::int32_t value;
};

// One row of a table: `set` changes a default Fcu, and only the slots listed in `expect` are
// compared, so anything else a pass writes goes unchecked. The last two members have defaults so
// that a row for an A32NX with key function 0 can leave them out.
struct FcuCase {
    const char* what;
    std::function<void(Fcu&)> set;
    std::vector<SlotIs<out::Slot>> expect;
    Aircraft aircraft = Aircraft::A32nx;
    int expedStatus = 0;
};

// The same as the classic variant where a case does not say.
const std::vector<FcuCase> commonCases = {
    {"250 kt", [](Fcu&) {}, {{out::spd, 250}, {out::mach, 0}, {out::hdg, 270}, {out::alt, 5000}}},
    {"Mach 0.78", [](Fcu& f) { f.spd = 0.78f; }, {{out::spd, 0}, {out::mach, 78}}},
    {"Mach 0.835 rounds in single precision", [](Fcu& f) { f.spd = 0.835f; }, {{out::mach, 84}}},
    {"99.6 kt is tested before rounding", [](Fcu& f) { f.spd = 99.6f; }, {{out::spd, 0}}},
    {"no selected speed", [](Fcu& f) { f.spd = -1; }, {{out::spd, 0}, {out::mach, 0}}},
    {"1000 kt is none", [](Fcu& f) { f.spd = 1000; }, {{out::spd, 0}, {out::mach, 0}}},
    {"heading and altitude round half away from zero",
     [](Fcu& f) {
         // Chosen to tell rounding rules apart: 269.5 gives 270 under several of them, but -150.5
         // gives -151 only when halves go away from zero. Half-to-even, or adding 0.5 and
         // flooring, would give -150.
         f.hdg = 269.5f;
         f.alt = -150.5f;
     },
     {{out::hdg, 270}, {out::alt, -151}}},
    {"V/S -700", [](Fcu& f) { f.vs = -700; }, {{out::vs, -700}}},
    {"V/S beyond 9900 keeps the slot", [](Fcu& f) { f.vs = 9950; }, {{out::vs, before}}},
    {"FPA beyond 9.9 keeps the slot", [](Fcu& f) { f.fpa = -10; }, {{out::fpa, before}}},
    {"dashes",
     [](Fcu& f) {
         // The dash read-backs are not tested alike: 2 lights the speed dash but leaves the
         // heading dash dark, and -1 lights the V/S dash.
         f.spddash = 2;
         f.hdgdash = 2;
         f.vsdash = -1;
     },
     {{out::spddash, 1}, {out::hdgdash, 0}, {out::vsdash, 1}}},
    {"dots",
     [](Fcu& f) {
         // A heading dot of 2 is written as 0, while in the next row an altitude dot of 3 is not
         // written at all and the slot keeps 4321.
         f.spddot = 1;
         f.hdgdot = 2;
         f.altdot = 1;
     },
     {{out::spddot, 1}, {out::hdgdot, 0}, {out::altdot, 1}}},
    {"altitude dot of another value stays", [](Fcu& f) { f.altdot = 3; }, {{out::altdot, before}}},
    {"lamps",
     [](Fcu& f) {
         // A value other than 0 or 1 does not mean the same for each lamp: 2 on ap2 and 3 on loc
         // give a dark lamp, but 2 on athr gives a lit one.
         f.ap1 = 1;
         f.ap2 = 2;
         f.appr = 1;
         f.loc = 3;
         f.athr = 2;
     },
     {{out::ap1, 1}, {out::ap2, 0}, {out::appr, 1}, {out::loc, 0}, {out::athr, 1}}},
    {"annunciator lights test", [](Fcu& f) { f.ann = 0; }, {{out::allon, 1}}},
    {"annunciator off", [](Fcu& f) { f.ann = 2; }, {{out::allon, 0}}},
    {"EXPED lamp as EXPED", [](Fcu& f) { f.exped = 1; }, {{out::exped, 1}}},
    {"EXPED lamp as FD",
     [](Fcu& f) {
         // Both flight directors are on, so the sides agree and the lamp is lit under function 1.
         // The next row sets exped alone under function 2 and expects a dark lamp: there the lamp
         // follows the LS state and not the EXPED read-back.
         f.fd = f.fd2 = 1;
         f.exped = 1;
     },
     {{out::exped, 1}},
     Aircraft::A32nx,
     1},
    {"EXPED lamp as LS", [](Fcu& f) { f.exped = 1; }, {{out::exped, 0}}, Aircraft::A32nx, 2},
    {"EXPED lamp at T.O CONFIG",
     [](Fcu& f) { f.exped = 1; },
     {{out::exped, 0}},
     Aircraft::A32nx,
     3},
    {"EXPED lamp of an unknown function stays",
     [](Fcu&) {},
     {{out::exped, before}},
     Aircraft::A32nx,
     7},
};

// The classic variant holds a mode back until the matching value has arrived. Until then the mode
// slot is not written, which these rows see as 4321, so the panel does not get a new mode together
// with a number of the old one.
const std::vector<FcuCase> classicCases = {
    {"knots once the speed is knots", [](Fcu& f) { f.isinmach = 0; }, {{out::isinmach, 0}}},
    {"Mach mode waits for a Mach value", [](Fcu& f) { f.isinmach = 1; }, {{out::isinmach, before}}},
    {"Mach with a Mach value",
     [](Fcu& f) {
         // Mode and value arrive as separate read-backs. Mach mode with 250, or knots mode with
         // 0.78, leaves the slot alone; only this agreeing pair writes 1.
         f.isinmach = 1;
         f.spd = 0.78f;
     },
     {{out::isinmach, 1}}},
    {"knots mode waits for a knots value",
     [](Fcu& f) { f.spd = 0.78f; },
     {{out::isinmach, before}}},
    {"no speed: knots in knots mode", [](Fcu& f) { f.spd = -1; }, {{out::isinmach, 0}}},
    {"no speed: Mach in Mach mode",
     [](Fcu& f) {
         // With no selected speed there is no value to wait for, so the mode goes through at once
         // in either unit.
         f.spd = -1;
         f.isinmach = 1;
     },
     {{out::isinmach, 1}}},
    {"TRK waits for the V/S to be 0",
     [](Fcu& f) {
         // TRK is held while the V/S is still -700, and HDG likewise while the FPA is not 0. Only
         // the mode waits: in the HDG row the FPA of -3 is still recorded, in thousandths, as
         // -3000.
         f.trk = 1;
         f.vs = -700;
     },
     {{out::trk, before}}},
    {"TRK once the V/S is 0", [](Fcu& f) { f.trk = 1; }, {{out::trk, 1}}},
    {"HDG waits for the FPA to be 0",
     [](Fcu& f) { f.fpa = -3; },
     {{out::trk, before}, {out::fpa, -3000}}},
    {"TRK of another value stays", [](Fcu& f) { f.trk = 2; }, {{out::trk, before}}},
    {"step as received", [](Fcu& f) { f.altinc = 1000; }, {{out::altinc, 1000}}},
    {"A380 dots dark",
     [](Fcu& f) { f.spddot = f.hdgdot = f.altdot = 1; },
     {{out::spddot, 0}, {out::hdgdot, 0}, {out::altdot, 0}},
     Aircraft::A380},
    {"A380 EXPED lamp dark as EXPED",
     [](Fcu& f) { f.exped = 1; },
     {{out::exped, 0}},
     Aircraft::A380},
    {"A380 EXPED lamp as LS is its own LS",
     [](Fcu& f) {
         // The common LS read-back is on and the A380's own two are off, so a lamp taken from the
         // wrong pair would light and fail the row.
         f.ls = 1;
         f.a380_ls1 = f.a380_ls2 = 0;
     },
     {{out::exped, 0}},
     Aircraft::A380,
     2},
    {"EXPED lamp as LS", [](Fcu& f) { f.ls = f.ls2 = 1; }, {{out::exped, 1}}, Aircraft::A32nx, 2},
};

// The new variant writes modes without waiting, takes 2 as Mach mode, and reads the altitude step
// as a flag: 0 becomes 100 and 1 becomes 1000, where the classic variant passes the step on as it
// came.
const std::vector<FcuCase> newCases = {
    {"Mach mode at once", [](Fcu& f) { f.isinmach = 2; }, {{out::isinmach, 1}}},
    {"TRK at once",
     [](Fcu& f) {
         // V/S and FPA get the same number here, and the range decides which slot takes it: -700
         // is a valid V/S but beyond the 9.9 limit of the FPA, so the FPA slot stays.
         f.trk = 1;
         f.vs = f.fpa = -700;
     },
     {{out::trk, 1}, {out::vs, -700}, {out::fpa, before}}},
    {"HDG at once",
     [](Fcu& f) {
         f.trk = 0;
         // -3 lies within both ranges, so both slots are written: -3 for the V/S and -3000 for the
         // FPA.
         f.vs = f.fpa = -3;
     },
     {{out::trk, 0}, {out::vs, -3}, {out::fpa, -3000}}},
    {"V/S -1500 leaves the FPA",
     [](Fcu& f) { f.vs = f.fpa = -1500; },
     {{out::vs, -1500}, {out::fpa, before}}},
    {"step flag 1 is 1000 ft", [](Fcu& f) { f.altinc = 1; }, {{out::altinc, 1000}}},
    {"step flag 0 is 100 ft", [](Fcu& f) { f.altinc = 0; }, {{out::altinc, 100}}},
    {"no A380 rules",
     [](Fcu& f) { f.spddot = f.exped = 1; },
     {{out::spddot, 1}, {out::exped, 1}},
     Aircraft::A380},
};

// Runs each row from a fresh state with a single mapping pass, so no row depends on the ones
// before it. A mismatch does not stop the loop, and the trace names the variant and the row.
void runFcuCases(const std::vector<FcuCase>& cases, bool newVariant) {
    for (const FcuCase& c : cases) {
        SCOPED_TRACE(std::string(newVariant ? "new: " : "classic: ") + c.what);
        // The side sync latches outlive a pass, so they are put back before each row. The
        // aircraft, the key function and the record contents are then set again, since they are
        // globals too.
        fbwStartState();
        load(c.aircraft);
        EXPEDSTATUS.store(c.expedStatus);
        output.fill(before);
        Fcu f;
        c.set(f);
        f.map(newVariant);
        for (const auto& e : c.expect) EXPECT_EQ(output[e.slot], e.value) << "slot " << e.slot;
    }
}

class FbwMapping : public FbwSession {};

// The common rows also run under the new variant below, so a row belongs in that table only if
// both variants give the same values for it.
TEST_F(FbwMapping, ClassicFcu) {
    runFcuCases(commonCases, false);
    runFcuCases(classicCases, false);
}

TEST_F(FbwMapping, NewFcu) {
    runFcuCases(commonCases, true);
    runFcuCases(newCases, true);
}

// The classic EFIS read-backs in the order the simulator worker passes them.
struct ClassicEfis {
    // The FD and LS defaults are opposite on the two sides (captain 1 and 0, first officer 0 and
    // 1), so reading the wrong side gives a wrong lamp.
    float baroHg = 29.92f, barohPa = 1013.25f;
    int baromode = 0, baroselector = 0, ndfilter = 0, fd = 1, ls = 0, ecamFilter = 0, fd2 = 0,
        ls2 = 1, a380_ls1 = 0, a380_ls2 = 0, a380_cstr = 0, a380_arpt = 0, a380_cstr_fo = 0,
        a380_arpt_fo = 0, a380_filter = 0, a380_filter_fo = 0;
    void map() const {
        process_fbw_EFIS(baroHg, barohPa, baromode, baroselector, ndfilter, fd, ls, ecamFilter, fd2,
                         ls2, a380_ls1, a380_ls2, a380_cstr, a380_arpt, a380_cstr_fo, a380_arpt_fo,
                         a380_filter, a380_filter_fo);
    }
};

// `side` goes into efis_c_status: 0 and 1 select the captain's side, 2 the first officer's.
struct EfisCase {
    const char* what;
    std::function<void(ClassicEfis&)> set;
    std::vector<SlotIs<efis::Slot>> expect;
    Aircraft aircraft = Aircraft::A32nx;
    int side = 0;
};

// The five filter lamps in record order: cstr, wpt, vord, ndb, arpt.
std::vector<SlotIs<efis::Slot>> lamps(int cstr, int wpt, int vord, int ndb, int arpt) {
    // All five lamps are listed for each filter code, so a second lamp lit by mistake fails the
    // row as well.
    return {{efis::cstr, cstr},
            {efis::wpt, wpt},
            {efis::vord, vord},
            {efis::ndb, ndb},
            {efis::arpt, arpt}};
}
// Gives a setter for the captain's filter. The code is captured by value because the inner lambda
// is kept in the table and called long after this call has returned.
const auto filter = [](int code) { return [code](ClassicEfis& e) { e.ndfilter = code; }; };

// Filter codes depend on the aircraft. The A32NX and Headwind rows use powers of two, the other
// aircraft consecutive numbers, so code 4 is WPT on the first and NDB on the second. Code 3 is WPT
// on another aircraft, but on an A32NX it is no known code, not CSTR and VOR.D together, and the
// lamps stay.
const std::vector<EfisCase> classicEfisCases = {
    {"baro both units at once, mode and unit as received",
     [](ClassicEfis& e) {
         // The inHg value is stored in hundredths, 29.92 as 2992, and 1013.25 hPa as 1013. Mode 2
         // and unit 1 pass unchanged here, while the new interface translates both.
         e.baromode = 2;
         e.baroselector = 1;
     },
     {{efis::baroHg, 2992}, {efis::barohPa, 1013}, {efis::baromode, 2}, {efis::hghpa, 1}}},
    {"captain's FD and LS on sides 0 and 1", [](ClassicEfis&) {}, {{efis::fd, 1}, {efis::ls, 0}}},
    {"first officer's FD and LS",
     [](ClassicEfis&) {},
     {{efis::fd, 0}, {efis::ls, 1}},
     Aircraft::A32nx,
     2},
    {"A32NX no filter", filter(0), lamps(0, 0, 0, 0, 0)},
    {"A32NX CSTR", filter(1), lamps(1, 0, 0, 0, 0)},
    {"A32NX VOR.D", filter(2), lamps(0, 0, 1, 0, 0)},
    {"A32NX WPT", filter(4), lamps(0, 1, 0, 0, 0)},
    {"A32NX NDB", filter(8), lamps(0, 0, 0, 1, 0)},
    {"A32NX ARPT", filter(16), lamps(0, 0, 0, 0, 1)},
    {"A32NX code 3 leaves the lamps", filter(3), lamps(before, before, before, before, before)},
    {"Headwind WPT", filter(4), lamps(0, 1, 0, 0, 0), Aircraft::Headwind},
    {"other aircraft WPT", filter(3), lamps(0, 1, 0, 0, 0), Aircraft::Other},
    {"other aircraft NDB", filter(4), lamps(0, 0, 0, 1, 0), Aircraft::Other},
    {"other aircraft ARPT", filter(5), lamps(0, 0, 0, 0, 1), Aircraft::Other},
    {"other aircraft code 8 leaves the lamps", filter(8),
     lamps(before, before, before, before, before), Aircraft::Other},
    {"first officer's filter",
     [](ClassicEfis& e) {
         // On side 2 the filter comes from ecamFilter: 16 lights ARPT, and the captain's code 1
         // must not light CSTR.
         e.ndfilter = 1;
         e.ecamFilter = 16;
     },
     lamps(0, 0, 0, 0, 1), Aircraft::A32nx, 2},
    {"A380 captain",
     [](ClassicEfis& e) {
         // The A380 has its own read-backs: ls at 0 and ndfilter at 16 are decoys that would
         // darken LS and light ARPT. CSTR and ARPT are separate switches there, so CSTR can be lit
         // together with the filter, whose code 2 is VOR.D.
         e.ls = 0;
         e.a380_ls1 = 1;
         e.a380_cstr = 1;
         e.a380_arpt = 0;
         e.a380_filter = 2;
         e.ndfilter = 16;
     },
     {{efis::fd, 1},
      {efis::ls, 1},
      {efis::cstr, 1},
      {efis::arpt, 0},
      {efis::wpt, 0},
      {efis::vord, 1},
      {efis::ndb, 0}},
     Aircraft::A380},
    {"A380 first officer",
     [](ClassicEfis& e) {
         // The captain's filter is 2 and the first officer's 3, so NDB lit and VOR.D dark show
         // that the right side was read.
         e.a380_ls2 = 1;
         e.a380_arpt_fo = 1;
         e.a380_filter = 2;
         e.a380_filter_fo = 3;
     },
     {{efis::fd, 0},
      {efis::ls, 1},
      {efis::cstr, 0},
      {efis::arpt, 1},
      {efis::wpt, 0},
      {efis::vord, 0},
      {efis::ndb, 1}},
     Aircraft::A380,
     2},
    {"A380 no filter",
     [](ClassicEfis& e) { e.a380_filter = 0; },
     {{efis::wpt, 0}, {efis::vord, 0}, {efis::ndb, 0}},
     Aircraft::A380},
    {"A380 WPT",
     [](ClassicEfis& e) { e.a380_filter = 1; },
     {{efis::wpt, 1}, {efis::vord, 0}, {efis::ndb, 0}},
     Aircraft::A380},
    {"A380 code 4 or -1 leaves the lamps",
     [](ClassicEfis& e) { e.a380_filter = -1; },
     {{efis::wpt, before}, {efis::vord, before}, {efis::ndb, before}},
     Aircraft::A380},
};

TEST_F(FbwMapping, ClassicEfis) {
    for (const EfisCase& c : classicEfisCases) {
        SCOPED_TRACE(c.what);
        load(c.aircraft);
        efis_c_status.store(c.side);
        // Filled again for each row, as the rows with an unknown code expect to find 4321 still in
        // the lamps.
        output_EFIS.fill(before);
        ClassicEfis e;
        c.set(e);
        e.map();
        for (const auto& x : c.expect) EXPECT_EQ(output_EFIS[x.slot], x.value) << "slot " << x.slot;
    }
    // Side 1 (captain) as side 0.
    efis_c_status.store(1);
    ClassicEfis e;
    e.map();
    EXPECT_EQ(output_EFIS[efis::fd], 1);
}

// One side of the new EFIS read-backs.
struct NewSide {
    // The member order matters, because the cases fill this struct by position: baro, mode, unit,
    // the five filter lamps, FD, LS.
    float baro = 29.92f;
    int mode = 2, unit = 2, cstr = 0, wpt = 0, vor = 0, ndb = 0, arpt = 0, fd = 0, ls = 0;
};
// The arguments are interleaved: baro, mode and unit of each side, then the filters of each side,
// then FD and LS of each. The eight trailing 1s are the same in all cases and are not what is
// tested here.
void mapNew(const NewSide& l, const NewSide& r) {
    process_fbw_EFIS_new(l.baro, l.mode, l.unit, r.baro, r.mode, r.unit, l.cstr, l.wpt, l.vor,
                         l.ndb, l.arpt, r.cstr, r.wpt, r.vor, r.ndb, r.arpt, l.fd, l.ls, r.fd, r.ls,
                         1, 1, 1, 1, 1, 1, 1, 1);
}

TEST_F(FbwMapping, NewEfis) {
    struct Case {
        const char* what;
        NewSide captain;
        std::vector<SlotIs<efis::Slot>> expect;
    };
    // One baro value serves both units, and its size picks the slot: up to 100 it is inHg and
    // stored times 100, above that hPa. Modes 1 and 2 become 1 and 0, and anything else 2. Units 1
    // and 2 become 1 and 0, and anything else -1.
    const Case cases[] = {
        {"inHg leaves the hPa slot", {}, {{efis::baroHg, 2992}, {efis::barohPa, before}}},
        {"hPa leaves the inHg slot", {1013}, {{efis::barohPa, 1013}, {efis::baroHg, before}}},
        {"exactly 100 is inHg", {100}, {{efis::baroHg, 10000}, {efis::barohPa, before}}},
        {"units", {29.92f, 2, 1}, {{efis::hghpa, 1}}},
        {"unit inHg", {29.92f, 2, 2}, {{efis::hghpa, 0}}},
        {"unknown unit shows no number", {29.92f, 2, 0}, {{efis::hghpa, -1}}},
        {"modes", {29.92f, 1}, {{efis::baromode, 1}}},
        {"mode 2", {29.92f, 2}, {{efis::baromode, 0}}},
        {"any other mode is STD", {29.92f, 0}, {{efis::baromode, 2}}},
        {"lamps as received",
         {29.92f, 2, 2, 1, 0, 1, 0, 3, 1, 1},
         {{efis::cstr, 1},
          {efis::wpt, 0},
          {efis::vord, 1},
          {efis::ndb, 0},
          {efis::arpt, 3},
          {efis::fd, 1},
          {efis::ls, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        output_EFIS.fill(before);
        // The other side carries contrasting values, so a mix-up shows: in the inHg case, for
        // example, its 1013 would fill the hPa slot that must stay at 4321.
        mapNew(c.captain, NewSide{1013, 0, 0, 1, 1, 1, 1, 1, 1, 1});
        for (const auto& x : c.expect) EXPECT_EQ(output_EFIS[x.slot], x.value) << "slot " << x.slot;
    }
    // The first officer's side.
    efis_c_status.store(2);
    output_EFIS.fill(before);
    // The captain's defaults would give mode 0, unit 0 and dark lamps, so the 1s expected below
    // can only come from the first officer's side.
    mapNew(NewSide{}, NewSide{1013, 1, 1, 0, 1, 0, 1, 0, 1, 0});
    EXPECT_EQ(output_EFIS[efis::barohPa], 1013);
    EXPECT_EQ(output_EFIS[efis::baroHg], before);
    EXPECT_EQ(output_EFIS[efis::hghpa], 1);
    EXPECT_EQ(output_EFIS[efis::baromode], 1);
    EXPECT_EQ(output_EFIS[efis::wpt], 1);
    EXPECT_EQ(output_EFIS[efis::fd], 1);
}

// ---- the side syncs over several passes ---------------------------------------------------

class FbwSync : public FbwSession {
  protected:
    // The events one pass of the mapping sends.
    Events pass(const Fcu& f, bool newVariant = false) {
        // Calling this repeatedly with the same Fcu stands for a simulator whose read-backs have
        // not changed yet, the situation the latches exist for.
        return eventsOf([&] { f.map(newVariant); });
    }
};

TEST_F(FbwSync, ClassicFlightDirectorsOncePerDifference) {
    EXPEDSTATUS.store(1);
    Fcu f;
    f.fd = 1;
    f.fd2 = 0;
    EXPECT_EQ(pass(f), (Events{ev(322), ev(322)})); // twice: the captain's stays on
    // The read-backs still differ. Without the latch, each further pass would send the events
    // again before the simulator could answer.
    EXPECT_EQ(pass(f), Events{});
    EXPECT_EQ(pass(f), Events{});
    f.fd2 = 1; // the sides agree: the latch opens
    EXPECT_EQ(pass(f), Events{});
    EXPECT_EQ(FBW_FD_SYNC, 0);
    f.fd = 0;
    EXPECT_EQ(pass(f), Events{ev(322)}); // once while the captain's is off
    EXPECT_EQ(pass(f), Events{});
}

TEST_F(FbwSync, ClassicLandingSystemsAndTheA380) {
    EXPEDSTATUS.store(2);
    Fcu f;
    f.ls = 1;
    EXPECT_EQ(pass(f), Events{ev(327)});
    EXPECT_EQ(pass(f), Events{});
    f.ls2 = 1;
    EXPECT_EQ(pass(f), Events{});

    fbwStartState();
    load(Aircraft::A380);
    f = Fcu{};
    f.ls = 1; // the A380 compares its own LS switches
    EXPECT_EQ(pass(f), Events{});
    // Now the A380's own switches differ, 0 against 1, and the event is 644 instead of 327.
    f.a380_ls2 = 1;
    EXPECT_EQ(pass(f), Events{ev(644)});
    EXPECT_EQ(pass(f), Events{});
}

TEST_F(FbwSync, A380VvSwitchesFollowTheFirst) {
    load(Aircraft::A380);
    Fcu f;
    f.vv1 = 1;
    // Unlike the FD and LS events, this one carries a value, the state of the first switch: 1
    // here, and 0 when the first switch goes off further down.
    EXPECT_EQ(pass(f), Events{ev(627, 1)});
    EXPECT_EQ(pass(f), Events{});
    f.vv2 = 1;
    EXPECT_EQ(pass(f), Events{});
    f.vv1 = 0;
    EXPECT_EQ(pass(f), Events{ev(627, 0)});
    // Not on other aircraft, and not with the key in another function.
    fbwStartState();
    load(Aircraft::A32nx);
    // The switches still differ, 0 against 1, so the silence comes from the aircraft and not from
    // agreeing sides.
    EXPECT_EQ(pass(f), Events{});
    load(Aircraft::A380);
    EXPEDSTATUS.store(3);
    EXPECT_EQ(pass(f), Events{});
}

// FD and LS both differ from the start, so the key function alone decides which event goes out:
// 733 under function 1, 734 under function 2. The FD latch set by the first does not hold back the
// second, so each has its own.
TEST_F(FbwSync, NewVariantSendsTheAddonsSyncEventsOnce) {
    Fcu f;
    f.fd = 1;
    f.ls2 = 1;
    EXPEDSTATUS.store(1);
    EXPECT_EQ(pass(f, true), Events{ev(733)});
    EXPECT_EQ(pass(f, true), Events{});
    EXPEDSTATUS.store(2);
    EXPECT_EQ(pass(f, true), Events{ev(734)});
    EXPECT_EQ(pass(f, true), Events{});
    EXPEDSTATUS.store(0);
    EXPECT_EQ(pass(f, true), Events{});
    EXPEDSTATUS.store(3);
    EXPECT_EQ(pass(f, true), Events{});
}

// A latch left set by one variant holds in the other until the sides agree once.
TEST_F(FbwSync, LatchesOutliveAVariantChange) {
    EXPEDSTATUS.store(1);
    Fcu f;
    f.fd = 1;
    EXPECT_EQ(pass(f), (Events{ev(322), ev(322)}));
    EXPECT_EQ(pass(f, true), Events{});
    // The pass in which the sides agree runs in the new variant and opens a latch that the classic
    // one set, so both variants use the same latch.
    f.fd2 = 1;
    EXPECT_EQ(pass(f, true), Events{});
    f.fd2 = 0;
    EXPECT_EQ(pass(f, true), Events{ev(733)});
}

// ---- the variant and the set-up -------------------------------------------------------------

TEST(FbwVariant, NewForADevelopmentA32nxOrANewerHeadwind) {
    struct Case {
        Aircraft aircraft;
        int dev, headwindNew;
        bool expected;
    };
    // Each flag counts only for its own aircraft: the development flag does nothing on a Headwind,
    // nor the Headwind flag on an A32NX, and an A380 stays classic with both set.
    const Case cases[] = {
        {Aircraft::A32nx, 1, 0, true},     {Aircraft::A32nx, 0, 1, false},
        {Aircraft::A32nx, 0, 0, false},    {Aircraft::Headwind, 0, 1, true},
        {Aircraft::Headwind, 1, 0, false}, {Aircraft::A380, 1, 1, false},
        {Aircraft::Other, 1, 1, false},
    };
    for (const Case& c : cases) {
        load(c.aircraft);
        FBW_ver_dev = c.dev;
        HEADWIND_new = c.headwindNew;
        EXPECT_EQ(fbwNewVariant(), c.expected)
            << static_cast<int>(c.aircraft) << " " << c.dev << " " << c.headwindNew;
    }
    // This test has no fixture to restore the flags, and a flag left at 1 would change the variant
    // in later tests.
    FBW_ver_dev = HEADWIND_new = 0;
}

class FbwSetUpWire : public sky::test::PanelPort {
  protected:
    FbwSetUpWire() : PanelPort(5) {}
};

TEST_F(FbwSetUpWire, BaroLimitsByTheBuildAndTheA380Label) {
    // The part of the set-up that is the same for every aircraft. Only the tail depends on the
    // build, apart from its last field, which is 0 except on the A380.
    const std::string head = "7,Q399,K100,-99,+10,n49000,b100,[6000,]-6000,Z9900,X-9900,&,O,I,Y,W,";
    struct Case {
        const char* what;
        Aircraft aircraft;
        int dev, headwindNew;
        std::string tail;
    };
    // The rows set the flag of the wrong aircraft on purpose: a stable A32NX with the Headwind
    // flag still gets the classic limits, as does an A380 with both flags set.
    const Case cases[] = {
        {"development A32NX", Aircraft::A32nx, 1, 0, "}2200,(3248,$745,=1100,%0,"},
        {"stable A32NX", Aircraft::A32nx, 0, 1, "}2799,(3201,$948,=1084,%0,"},
        {"old Headwind", Aircraft::Headwind, 1, 0, "}2799,(3201,$948,=1084,%0,"},
        {"new Headwind", Aircraft::Headwind, 0, 1, "}2200,(3248,$745,=1100,%0,"},
        {"A380", Aircraft::A380, 1, 1, "}2799,(3201,$948,=1084,%111011000011100011,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.aircraft);
        FBW_ver_dev = c.dev;
        HEADWIND_new = c.headwindNew;
        // The whole string is compared, so the order of the fields and their separators are
        // checked along with the numbers.
        EXPECT_EQ(wireUpTo(fbw_init, sendALTINCDETECT, "6,"), head + c.tail);
    }
    FBW_ver_dev = HEADWIND_new = 0;
}

} // namespace
} // namespace fbw_test
