// The stock mapping: the simulator's values as the panel's display records show them.
#include "bridge/profiles/stock/stock.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/display/display_records.h"
#include "bridge/options/options.h"
#include "bridge/panel/panel_link.h"
#include "bridge/sim/session.h"
#include "tests/support/family_session.h"

namespace {

// The stock values in the order the simulator worker passes them.
struct StockValues {
    // Defaults describe a plain state with all windows shown, so a case sets only the values it is
    // about.
    float speed = 250, mach = 0.78f, altitude = 5000, heading = 180, vs = 0;
    int athr = 0, glideSlope = 0, approach = 0, inMach = 0, altSlot = 1, speedSlot = 1,
        headingSlot = 1, fd = 0, ap1 = 0, ap2 = 0, trk = 0, altStep = 100, speedShown = 1,
        headingShown = 1, vsState = 3, ls = 0;

    // Reads the members only; the result goes to the global `output`, where the tests look for it.
    void map() const {
        // Most arguments are neighbouring ints, so the compiler would accept two of them swapped.
        // The order has to match the parameters of `process_stock` exactly.
        process_stock(speed, mach, altitude, heading, vs, athr, glideSlope, approach, inMach,
                      altSlot, speedSlot, headingSlot, fd, ap1, ap2, trk, altStep, speedShown,
                      headingShown, vsState, ls);
    }
};

// One slot to check; slots that a case does not list are not compared.
struct Expect {
    out::Slot slot;
    int value;
};

struct Case {
    const char* what;
    std::function<void(StockValues&)> set;
    std::vector<Expect> expect;
    // Stored in `EXPEDSTATUS` before the mapping runs, since the function of the key is read from
    // there and not passed as an argument.
    int expedStatus = 0;
};

// FPA is V/S divided by 600, rounded to a tenth and stored in thousandths: -1800 gives -3.0 and so
// -3000, and 6100 gives 10.17, so 10200. Exactly 6000 would be 10000 but gives 9900, and -6000
// likewise gives -9900.
const std::vector<Case> cases = {
    {"V/S -1800 is FPA -3.0",
     [](StockValues& v) { v.vs = -1800; },
     {{out::vs, -1800}, {out::fpa, -3000}}},
    {"V/S 6000 gives the largest FPA", [](StockValues& v) { v.vs = 6000; }, {{out::fpa, 9900}}},
    {"V/S -6000 gives the smallest FPA", [](StockValues& v) { v.vs = -6000; }, {{out::fpa, -9900}}},
    {"V/S 6100 is not clamped", [](StockValues& v) { v.vs = 6100; }, {{out::fpa, 10200}}},
    {"Mach rounds half away from zero", [](StockValues& v) { v.mach = 0.785f; }, {{out::mach, 79}}},
    {"speed rounds half away from zero",
     [](StockValues& v) { v.speed = 249.5f; },
     {{out::spd, 250}}},
    {"heading and altitude round",
     [](StockValues& v) {
         // Rounding up gives 360, which is kept and not turned into 0.
         v.heading = 359.6f;
         v.altitude = 12049.5f;
     },
     {{out::hdg, 360}, {out::alt, 12050}}},
    {"V/S state 1 shows the window with 0",
     [](StockValues& v) {
         // A value other than 0 proves that the state, not the value, puts the 0 in the window.
         v.vs = 1500;
         v.vsState = 1;
     },
     {{out::vsdash, 2}, {out::vs, 0}}},
    {"V/S state 0 dashes the window", [](StockValues& v) { v.vsState = 0; }, {{out::vsdash, 1}}},
    {"V/S state 2 shows the value",
     [](StockValues& v) {
         v.vs = 700;
         v.vsState = 2;
     },
     {{out::vsdash, 0}, {out::vs, 700}}},
    {"approach and glide slope: APPR, heading dashed and managed",
     [](StockValues& v) {
         // APPR and LOC exclude each other: with both flags set only APPR lights. The heading is
         // dashed and dotted here although its own shown flag and slot index keep their defaults.
         v.approach = 1;
         v.glideSlope = 1;
     },
     {{out::appr, 1}, {out::loc, 0}, {out::hdgdash, 1}, {out::hdgdot, 1}}},
    {"approach without glide slope: LOC, heading shown and managed",
     [](StockValues& v) { v.approach = 1; },
     {{out::appr, 0}, {out::loc, 1}, {out::hdgdash, 0}, {out::hdgdot, 1}}},
    {"heading not shown dashes it",
     [](StockValues& v) { v.headingShown = 0; },
     {{out::hdgdash, 1}}},
    {"speed not shown dashes it", [](StockValues& v) { v.speedShown = 0; }, {{out::spddash, 1}}},
    {"slot index 2 lights the dots",
     [](StockValues& v) {
         v.speedSlot = 2;
         v.headingSlot = 2;
         v.altSlot = 2;
     },
     {{out::spddot, 1}, {out::hdgdot, 1}, {out::altdot, 1}}},
    {"lamps only for exactly 1",
     [](StockValues& v) {
         // 2 and -1 must leave a lamp dark, unlike Mach mode below, where 5 counts as on.
         v.ap1 = 1;
         v.ap2 = 2;
         v.athr = 1;
         v.trk = -1;
     },
     {{out::ap1, 1}, {out::ap2, 0}, {out::athr, 1}, {out::trk, 0}}},
    {"Mach mode", [](StockValues& v) { v.inMach = 5; }, {{out::isinmach, 1}}},
    {"altitude step as received", [](StockValues& v) { v.altStep = 1000; }, {{out::altinc, 1000}}},
    {"EXPED key as EXPED: lamp dark",
     [](StockValues& v) {
         // Both possible sources are on, so the dark lamp cannot be due to a missing input.
         v.fd = 1;
         v.ls = 1;
     },
     {{out::exped, 0}},
     0},
    {"EXPED key as FD: the FD state", [](StockValues& v) { v.fd = 1; }, {{out::exped, 1}}, 1},
    {"EXPED key as LS: the LS state", [](StockValues& v) { v.fd = 1; }, {{out::exped, 0}}, 2},
    {"EXPED key as LS, LS on", [](StockValues& v) { v.ls = 1; }, {{out::exped, 1}}, 2},
    {"EXPED key as take-off configuration: dark",
     [](StockValues& v) {
         v.fd = 1;
         v.ls = 1;
     },
     {{out::exped, 0}},
     3},
    {"never the display test", [](StockValues&) {}, {{out::allon, 0}}},
};

// Every stock value 0, the records empty and the panel side at its start: a mapping writes only
// the slots its values decide, so the rest must hold the same before every test.
class StockMapping : public ::testing::Test {
  protected:
    // Zeroing `output` matters because the mapping leaves some slots untouched, and a value from
    // an earlier test would pass for a result.
    void SetUp() override {
        stockStartState();
        output = {};
        sky::test::panelStartState();
    }
    // The key's function is global and `SetUp` does not set it here, so it is put back for the
    // tests that follow.
    void TearDown() override { EXPEDSTATUS.store(0); }
};
// Adds nothing to the fixture; the type only gives its tests a suite name of their own.
class StockEfisMapping : public StockMapping {};
class StockMappingPass : public StockMapping {};

// `SetUp` runs once for the whole table, so slots keep their values from row to row. Each row
// therefore maps a complete set of values and sets the key's function anew.
TEST_F(StockMapping, SlotsFollowTheSimulatorValues) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPEDSTATUS.store(c.expedStatus);
        // Created inside the loop so that one row's changes do not reach the next.
        StockValues v;
        c.set(v);
        v.map();
        for (const Expect& e : c.expect) EXPECT_EQ(output[e.slot], e.value) << "slot " << e.slot;
    }
}

// The first mapping gives the slots values other than 0, the second passes indexes and states
// outside the known ones. Had the mapping written a default, the 1s would be gone.
TEST_F(StockMapping, UnexpectedInputsLeaveTheirSlotsAsTheyWere) {
    StockValues v;
    v.speedSlot = 2;
    v.headingSlot = 2;
    v.altSlot = 2;
    v.vsState = 0;
    v.map();
    v.speedSlot = 0;
    v.headingSlot = 3;
    v.altSlot = -1;
    v.vsState = 7;
    v.map();
    EXPECT_EQ(output[out::spddot], 1);
    EXPECT_EQ(output[out::hdgdot], 1);
    EXPECT_EQ(output[out::altdot], 1);
    EXPECT_EQ(output[out::vsdash], 1);

    EXPEDSTATUS.store(1);
    v.fd = 1;
    v.map();
    // An unknown key function keeps the lamp lit even though FD is now off; treated as FD it would
    // have gone dark.
    EXPEDSTATUS.store(9);
    v.fd = 0;
    v.map();
    EXPECT_EQ(output[out::exped], 1);
}

// Converting NaN or a float beyond the range of int is undefined in C++, so the mapping has to
// handle these first: NaN becomes 0 and the others stop at the nearest int limit.
TEST_F(StockMapping, ValuesTheSimulatorCannotMeanStayWithinTheSlots) {
    StockValues v;
    v.speed = std::numeric_limits<float>::quiet_NaN();
    v.altitude = 1e12f;
    v.vs = -1e12f;
    v.map();
    EXPECT_EQ(output[out::spd], 0);
    EXPECT_EQ(output[out::alt], std::numeric_limits<int>::max());
    EXPECT_EQ(output[out::vs], std::numeric_limits<int>::min());
}

TEST_F(StockEfisMapping, ShowsTheFirstAltimeterAndTheFilterReadBacks) {
    process_stock_EFIS(29.92f, 1013.25f, 0, 1, 1, 0, 1, 0, 1, 1, 0);
    EXPECT_EQ(output_EFIS, (EfisSlots{2992, 1013, 0, 1, 0, 1, 0, 0, 1, 1, 1}));
    // Each on/off argument is the opposite of the first call's, so a slot stuck at one value fails
    // in one of the two. 30.125 and 1020.5 show halves rounding up, to 3013 and 1021.
    process_stock_EFIS(30.125f, 1020.5f, 2, 0, 0, 1, 0, 1, 0, 0, 1);
    EXPECT_EQ(output_EFIS, (EfisSlots{3013, 1021, 2, 0, 1, 0, 1, 1, 0, 0, 0}));
}

// Checks `map_stock`, which takes its inputs from the stored globals, where the other tests call
// the mapping functions with arguments.
TEST_F(StockMappingPass, TakesTheStoredValuesInTheirPlaces) {
    SPD_STOCK = 251, MACH_STOCK = 0.77f, ALT_STOCK = 7000, HDG_STOCK = 90, VS_STOCK = -700;
    ATHR_STOCK = 1, GLI_STOCK = 0, APPR_STOCK = 1, ISINMACH_STOCK = 0, ALTDOT_STOCK = 2;
    SPDDOT_STOCK = 1, HDGDOT_STOCK = 1, FD_STOCK = 1, AP1_STOCK = 0, AP2_STOCK = 1, TRK_STOCK = 1;
    ALTINC_STOCK = 1000, SPDDASH_STOCK = 1, HDGDASH_STOCK = 1, VSDASH_STOCK = 3, LS_STOCK = 0;
    // The STD value 1.9 has to arrive as 1: its fraction is dropped, not rounded to 2.
    STOCK_EFIS_BARO_HG = 29.92f, STOCK_EFIS_BARO_HPA = 1013, STOCK_EFIS_BARO_STD = 1.9f;
    STOCK_EFIS_BARO_HGHPA = 1, STOCK_EFIS_CSTR = 0, STOCK_EFIS_WPT = 1, STOCK_EFIS_ARPT = 0;
    STOCK_EFIS_VORD = 1, STOCK_EFIS_NDB = 0;
    map_stock();
    // Compares every slot, including those that keep the 0 from `SetUp`. V/S -700 is -1.17
    // degrees, rounded to -1.2 and stored as -1200.
    EXPECT_EQ(output, (OutputSlots{251, 77, 90, 7000, -700, -1200, 0, 0, 0, 0,    1,
                                   1,   0,  1,  0,    1,    1,     1, 0, 0, 1000, 0}));
    EXPECT_EQ(output_EFIS, (EfisSlots{2992, 1013, 1, 1, 0, 0, 1, 1, 0, 0, 1}));
}

} // namespace
