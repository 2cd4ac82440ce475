// The two FlyByWire dispatch routines in a real session with the simulator stand-in: every
// read-back each stores, with its conversion, what each leaves alone, and their bursts of
// read requests.
#include "tests/bridge/profiles/fbw/fbw_session.h"
#include "tests/support/profile_dispatch.h"

#include <gtest/gtest.h>

#include "bridge/sim/session.h"
#include "bridge/sim/sim_clock.h"
#include "platform/clock.h"

#include <functional>
#include <thread>
#include <variant>

namespace fbw_test {
namespace {

using namespace std::chrono_literals;
using sky::test::runUntil;

enum class Kept { Classic, Both, New }; // which routine stores the value

// Where one simulator variable (`variable`) or add-on area goes.
struct Row {
    const char* name;
    // Points at the global itself, so a test reads the live value whenever it asks and nothing is
    // cached in the table.
    sky::test::ReadBack value;
    Kept by;
    // Picks the route in giveEveryRow: setVariable when true, setArea when false. It also decides
    // how arrival is awaited, since only area rows can become lastArea.
    bool variable = false;
};

// Order matters here. The index feeds given() and kept(), so an inserted row shifts the numbers of
// all rows after it. The last row must stay an area that the new routine stores, because
// ASimStartClearsNothing waits for rows.back() while running that routine.
const std::vector<Row> rows = {
    {"AUTOPILOT ALTITUDE LOCK VAR:3", &ALT_FBW, Kept::Classic, true},
    {"AUTOPILOT MANAGED SPEED IN MACH", &ISINMACH_FBW, Kept::Classic, true},
    {"AUTOPILOT FLIGHT DIRECTOR ACTIVE:1", &FD_FBW, Kept::Classic, true},
    {"AUTOPILOT FLIGHT DIRECTOR ACTIVE:2", &FD2_FBW, Kept::Classic, true},
    {"KOHLSMAN SETTING MB:1", &FBW_EFIS_BARO_HPA, Kept::Classic, true},
    {"KOHLSMAN SETTING HG:1", &FBW_EFIS_BARO_HG, Kept::Classic, true},
    {"Korventhal-SPD", &SPD_FBW, Kept::Both},
    {"Korventhal-HDG", &HDG_FBW, Kept::Both},
    {"Korventhal-VS", &VS_FBW, Kept::Both},
    {"Korventhal-FPA", &FPA_FBW, Kept::Both},
    {"Korventhal-AP1", &AP1_FBW, Kept::Both},
    {"Korventhal-AP2", &AP2_FBW, Kept::Both},
    {"Korventhal-TRK", &TRK_FBW, Kept::Both},
    {"Korventhal-THR", &ATHR_FBW, Kept::Both},
    {"Korventhal-LOC", &LOC_FBW, Kept::Both},
    {"Korventhal-APPR", &APPR_FBW, Kept::Both},
    {"Korventhal-EXPD", &EXPED_FBW, Kept::Both},
    {"Korventhal-SPDDASH", &SPDDASH_FBW, Kept::Both},
    {"Korventhal-SPDDOT", &SPDDOT_FBW, Kept::Both},
    {"Korventhal-HDGDASH", &HDGDASH_FBW, Kept::Both},
    {"Korventhal-HDGDOT", &HDGDOT_FBW, Kept::Both},
    {"Korventhal-ALTMAN", &ALTDOT_FBW, Kept::Both},
    {"Korventhal-VSMAN", &VSDASH_FBW, Kept::Both},
    {"Korventhal-INC", &ALTINC_FBW, Kept::Both},
    {"Korventhal-LS1", &LS_FBW, Kept::Both},
    {"Korventhal-LS2", &LS2_FBW, Kept::Both},
    {"Korventhal-announ-fbw", &ANN_FBW, Kept::Both},
    {"Velmora_FBW_EFIS_BAROMODE_OUT", &EFIS_BAROMODE_FBW, Kept::Both},
    {"Velmora_FBW_EFIS_BAROSELECTOR_OUT", &EFIS_BAROSELECTOR_FBW, Kept::Both},
    {"Velmora_FBW_EFIS_NDFILTER_OUT", &EFIS_NDFILTER_FBW, Kept::Both},
    {"Velmora_FBW_EFIS_NDMODE_OUT", &EFIS_NDMODE_FBW, Kept::Both},
    {"Velmora_FBW_EFIS_NDRANGE_OUT", &EFIS_NDRANGE_FBW, Kept::Both},
    {"Velmora_FBW_EFIS_NAVAID_1_OUT", &EFIS_NAVAID_1_FBW, Kept::Both},
    {"Velmora_FBW_EFIS_NAVAID_2_OUT", &EFIS_NAVAID_2_FBW, Kept::Both},
    {"Velmora_FBW_ECAM_NDFILTER_OUT", &FBW_ECAM_NDFILTER, Kept::Both},
    {"Velmora_FBW_ECAM_NDMODE_OUT", &FBW_ECAM_NDMODE, Kept::Both},
    {"Velmora_FBW_ECAM_NDRANGE_OUT", &FBW_ECAM_NDRANGE, Kept::Both},
    {"Velmora_FBW_ECAM_NAVAID_1_OUT", &FBW_ECAM_NAVAID_1, Kept::Both},
    {"Velmora_FBW_ECAM_NAVAID_2_OUT", &FBW_ECAM_NAVAID_2, Kept::Both},
    {"Velmora_FBW_ND_OUT", &FBW_ND, Kept::Both},
    {"Velmora_FBW_VV1_OUT", &FBW_VV1, Kept::Both},
    {"Velmora_FBW_VV2_OUT", &FBW_VV2, Kept::Both},
    {"Velmora_FBW_380_LS_CAPT_OUT", &FBW_A380_LS_CAPT, Kept::Both},
    {"Velmora_FBW_380_CSTR_CAPT_OUT", &FBW_A380_CSTR_CAPT, Kept::Both},
    {"Velmora_FBW_380_ARPT_CAPT_OUT", &FBW_A380_ARPT_CAPT, Kept::Both},
    {"Velmora_FBW_380_NDFILTER_CAPT_OUT", &FBW_A380_NDFILTER_CAPT, Kept::Both},
    {"Velmora_FBW_380_LS_FO_OUT", &FBW_A380_LS_FO, Kept::Both},
    {"Velmora_FBW_380_CSTR_FO_OUT", &FBW_A380_CSTR_FO, Kept::Both},
    {"Velmora_FBW_380_ARPT_FO_OUT", &FBW_A380_ARPT_FO, Kept::Both},
    {"Velmora_FBW_380_NDFILTER_FO_OUT", &FBW_A380_NDFILTER_FO, Kept::Both},
    {"Velmora_FBW_EFIS_L_BARO_OUT", &FBW_EFIS_L_BARO, Kept::New},
    {"Velmora_FBW_EFIS_R_BARO_OUT", &FBW_EFIS_R_BARO, Kept::New},
    {"Velmora_FBW_EFIS_L_BAROMODE_OUT", &FBW_EFIS_L_BAROMODE, Kept::New},
    {"Velmora_FBW_EFIS_R_BAROMODE_OUT", &FBW_EFIS_R_BAROMODE, Kept::New},
    {"Velmora_FBW_EFIS_L_HGHPA_OUT", &FBW_EFIS_L_HGHPA, Kept::New},
    {"Velmora_FBW_EFIS_R_HGHPA_OUT", &FBW_EFIS_R_HGHPA, Kept::New},
    {"Velmora_FBW_EFIS_L_LS_OUT", &FBW_EFIS_L_LS, Kept::New},
    {"Velmora_FBW_EFIS_R_LS_OUT", &FBW_EFIS_R_LS, Kept::New},
    {"Velmora_FBW_EFIS_L_FD_OUT", &FBW_EFIS_L_FD, Kept::New},
    {"Velmora_FBW_EFIS_R_FD_OUT", &FBW_EFIS_R_FD, Kept::New},
    {"Velmora_FBW_EFIS_L_CSTR_OUT", &FBW_EFIS_L_CSTR, Kept::New},
    {"Velmora_FBW_EFIS_R_CSTR_OUT", &FBW_EFIS_R_CSTR, Kept::New},
    {"Velmora_FBW_EFIS_L_VOR_OUT", &FBW_EFIS_L_VOR, Kept::New},
    {"Velmora_FBW_EFIS_R_VOR_OUT", &FBW_EFIS_R_VOR, Kept::New},
    {"Velmora_FBW_EFIS_L_WPT_OUT", &FBW_EFIS_L_WPT, Kept::New},
    {"Velmora_FBW_EFIS_R_WPT_OUT", &FBW_EFIS_R_WPT, Kept::New},
    {"Velmora_FBW_EFIS_L_NDB_OUT", &FBW_EFIS_L_NDB, Kept::New},
    {"Velmora_FBW_EFIS_R_NDB_OUT", &FBW_EFIS_R_NDB, Kept::New},
    {"Velmora_FBW_EFIS_L_ARPT_OUT", &FBW_EFIS_L_ARPT, Kept::New},
    {"Velmora_FBW_EFIS_R_ARPT_OUT", &FBW_EFIS_R_ARPT, Kept::New},
    {"Velmora_FBW_EFIS_L_NDMODE_OUT", &FBW_EFIS_L_NDMODE, Kept::New},
    {"Velmora_FBW_EFIS_R_NDMODE_OUT", &FBW_EFIS_R_NDMODE, Kept::New},
    {"Velmora_FBW_EFIS_L_NDRANGE_OUT", &FBW_EFIS_L_NDRANGE, Kept::New},
    {"Velmora_FBW_EFIS_R_NDRANGE_OUT", &FBW_EFIS_R_NDRANGE, Kept::New},
    {"Velmora_FBW_EFIS_L_NAVAID1_OUT", &FBW_EFIS_L_NAVAID1, Kept::New},
    {"Velmora_FBW_EFIS_R_NAVAID1_OUT", &FBW_EFIS_R_NAVAID1, Kept::New},
    {"Velmora_FBW_EFIS_L_NAVAID2_OUT", &FBW_EFIS_L_NAVAID2, Kept::New},
    {"Velmora_FBW_EFIS_R_NAVAID2_OUT", &FBW_EFIS_R_NAVAID2, Kept::New},
    {"Velmora_FBW_FCU_SPD_OUT", &FBW_FCU_SPD, Kept::New},
    {"Velmora_FBW_FCU_SPD_DASH_OUT", &FBW_FCU_SPD_DASH, Kept::New},
    {"Velmora_FBW_FCU_SPD_DOT_OUT", &FBW_FCU_SPD_DOT, Kept::New},
    {"Velmora_FBW_FCU_HDG_OUT", &FBW_FCU_HDG, Kept::New},
    {"Velmora_FBW_FCU_HDG_DASH_OUT", &FBW_FCU_HDG_DASH, Kept::New},
    {"Velmora_FBW_FCU_HDG_DOT_OUT", &FBW_FCU_HDG_DOT, Kept::New},
    {"Velmora_FBW_FCU_ALT_OUT", &FBW_FCU_ALT, Kept::New},
    {"Velmora_FBW_FCU_ALT_INC_OUT", &FBW_FCU_ALT_INC, Kept::New},
    {"Velmora_FBW_FCU_ALT_DOT_OUT", &FBW_FCU_ALT_DOT, Kept::New},
    {"Velmora_FBW_FCU_VS_OUT", &FBW_FCU_VS, Kept::New},
    {"Velmora_FBW_FCU_VS_DASH_OUT", &FBW_FCU_VS_DASH, Kept::New},
    {"Velmora_FBW_FCU_LOC_OUT", &FBW_FCU_LOC, Kept::New},
    {"Velmora_FBW_FCU_EXPED_OUT", &FBW_FCU_EXPED, Kept::New},
    {"Velmora_FBW_FCU_APPR_OUT", &FBW_FCU_APPR, Kept::New},
    {"Velmora_FBW_FCU_AP1_OUT", &FBW_FCU_AP1, Kept::New},
    {"Velmora_FBW_FCU_AP2_OUT", &FBW_FCU_AP2, Kept::New},
    {"Velmora_FBW_FCU_ATHR_OUT", &FBW_FCU_ATHR, Kept::New},
    {"Velmora_FBW_FCU_SPD_MACH_OUT", &FBW_FCU_SPD_MACH, Kept::New},
    {"Velmora_FBW_FCU_HDG_TRK_OUT", &FBW_FCU_HDG_TRK, Kept::New},
};

// Gives every read-back as a double, whatever the type of its global, so one comparison serves the
// whole table.
double stored(const Row& r) {
    return sky::test::stored(r.value);
}
// The value row `i` is given, and what a routine that stores it keeps.
double given(std::size_t i) {
    return sky::test::given(i, rows[i].value);
}
// Kept apart from given() because storing can change a number: an integer read-back such as
// AP1_FBW drops the fraction, and a float one rounds to float precision.
double kept(std::size_t i) {
    return sky::test::kept(i, rows[i].value);
}

struct Routine {
    const char* name;
    void (*loop)();
    Kept own; // the rows only it stores
};
// The group named here decides which rows must hold a value and which must stay 0 after this loop
// function has run.
const Routine classic{"classic", loop_fbw, Kept::Classic};
const Routine newer{"new", loop_fbw_new, Kept::New};

// Rows marked Both count for either routine. For the new routine a Classic row such as ALT_FBW
// gives false, so the test expects 0 there even though the simulator was given a value for it.
bool storedBy(const Routine& r, const Row& row) {
    return row.by == Kept::Both || row.by == r.own;
}

class FbwDispatch : public FbwSession {
  protected:
    FbwDispatch() : FbwSession(0, R"({"addon": {"areas": {"Korventhal-fbw": 1}}})") {}

    // Runs the loop step until two more simulation frames have delivered their variables:
    // everything set before has arrived (each frame carries ZULU TIME too).
    bool runTwoFrames(void (*loop)()) {
        // Two distinct times let each wait tell its own frame from an older one. On a second call
        // delta_time still stands near 60000, which fails the upper bound of 50100, so the first
        // wait ends only once the new 50000 has come in.
        for (double zulu : {50000.0, 60000.0}) {
            sim->setVariable("ZULU TIME", zulu);
            // The clock runs on from the value set.
            if (!runUntil(loop, [zulu] { return delta_time >= zulu && delta_time < zulu + 100; }))
                return false;
        }
        return true;
    }

    // Sets all rows, including those the routine under test should ignore. Without them, a value
    // that stayed 0 would prove nothing.
    void giveEveryRow() {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].variable)
                sim->setVariable(rows[i].name, given(i));
            else
                sim->setArea(rows[i].name, given(i));
        }
    }

    // The lambda ignores the duration it is handed and really sleeps one millisecond, so a wait
    // that goes through it is short but still gives other threads time to run.
    sky::ScopedSleep fastSleep{[](int) { std::this_thread::sleep_for(1ms); }};
};

// Each value gets its own number; a routine keeps exactly its own rows, the others stay 0.
TEST_F(FbwDispatch, EachRoutineStoresItsReadBacksWithTheirConversion) {
    for (const Routine& r : {classic, newer}) {
        SCOPED_TRACE(r.name);
        // Needed on each pass: the new routine would otherwise find the classic values in the
        // shared globals, and the rows it must leave alone would not be 0.
        startState();
        giveEveryRow();
        // The areas arrive in the order they were written, then the frames with the variables.
        std::size_t lastArea = 0;
        // Finds the last area this routine will store: the final row for the new one,
        // Velmora_FBW_380_NDFILTER_FO_OUT for the classic one. Waiting on a row the routine
        // ignores would never succeed.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].variable && storedBy(r, rows[i])) lastArea = i;
        ASSERT_TRUE(runUntil(r.loop, [&] { return stored(rows[lastArea]) == kept(lastArea); }));
        ASSERT_TRUE(runTwoFrames(r.loop));
        // Checks both directions in one pass: stored rows hold their converted number, and the
        // others still hold the 0 from the reset.
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(stored(rows[i]), storedBy(r, rows[i]) ? kept(i) : 0.0) << rows[i].name;
    }
}

TEST_F(FbwDispatch, NegativeOneStaysAndFractionsTruncateTowardZero) {
    // The AP1 values separate truncation from its neighbours: 1.7 gives 1 where rounding would
    // give 2, and -0.7 gives 0 where rounding down would give -1. The speed case compares with
    // 0.835f because the double 0.835 is not equal to the stored float.
    const struct {
        const char* area;
        double value;
        std::function<bool()> stored;
    } cases[] = {
        {"Korventhal-SPD", -1, [] { return SPD_FBW == -1.0f; }},
        {"Korventhal-HDG", -1, [] { return HDG_FBW == -1.0f; }},
        {"Korventhal-AP1", 0.7, [] { return AP1_FBW == 0; }},
        {"Korventhal-AP1", 1.7, [] { return AP1_FBW == 1; }},
        {"Korventhal-AP1", -0.7, [] { return AP1_FBW == 0; }},
        {"Korventhal-AP1", -1.7, [] { return AP1_FBW == -1; }},
        {"Korventhal-SPD", 0.835, [] { return SPD_FBW == 0.835f; }},
    };
    for (const Routine& r : {classic, newer}) {
        // The reset comes first in each case, then the 9, then the area. Two cases expect 0, which
        // a reset could leave by itself, so the wait must start from a value that no case expects.
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(r.name) + " " + c.area + " " + std::to_string(c.value));
            fbwStartState();
            AP1_FBW = 9; // a value that shows a skipped store
            sim->setArea(c.area, c.value);
            EXPECT_TRUE(runUntil(r.loop, c.stored));
        }
    }
}

// The new routine keeps the classic areas but not the classic variables.
TEST_F(FbwDispatch, NewRoutineIgnoresTheSelectedAltitudeButStoresTheClassicVs) {
    // A marker that differs from both 0 and the 8000 set next, so a reset and a store would each
    // show up.
    ALT_FBW = 1234;
    sim->setVariable("AUTOPILOT ALTITUDE LOCK VAR:3", 8000.0);
    sim->setArea("Korventhal-VS", -700);
    ASSERT_TRUE(runUntil(loop_fbw_new, [] { return VS_FBW == -700.0f; }));
    // The V/S value shows only that areas arrive. The altitude travels as a variable, so frames
    // must pass before an unchanged ALT_FBW means it was ignored.
    ASSERT_TRUE(runTwoFrames(loop_fbw_new));
    EXPECT_EQ(ALT_FBW, 1234);
    // The counter-check: with nothing set again, the classic loop picks up 8000, so the altitude
    // was there to be stored.
    ASSERT_TRUE(runUntil(loop_fbw, [] { return ALT_FBW == 8000.0f; }));
}

TEST_F(FbwDispatch, ASimStartClearsNothing) {
    giveEveryRow();
    // Both loops have to run to fill the table: the new one stores the areas, up to the last row,
    // and the classic one then adds the variables that the new one leaves alone.
    ASSERT_TRUE(runUntil(loop_fbw_new, [] { return stored(rows.back()) != 0; }));
    ASSERT_TRUE(runTwoFrames(loop_fbw));
    std::vector<double> before;
    for (const Row& r : rows) before.push_back(stored(r));
    // Another marker: the wait below ends when it turns to 999, which shows that the start was
    // handled. Comparing earlier could pass simply because nothing had happened yet.
    old_aircraft = 5;
    sim->simStart();
    ASSERT_TRUE(runUntil(loop_fbw, [] { return old_aircraft == 999; }));
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(stored(rows[i]), before[i]) << rows[i].name;
}

// The read requests of each burst, in order: first event id, first add-on slot, how many.
const Events classicBurst = sky::test::readRequests(
    {{854, 277, 1}, {499, 118, 1}, {341, 46, 2},  {266, 1, 6},   {263, 7, 1},
     {272, 8, 3},   {262, 11, 1},  {226, 12, 6},  {279, 22, 1},  {324, 38, 2},
     {336, 44, 1},  {277, 19, 1},  {345, 74, 1},  {349, 77, 1},  {428, 83, 7},
     {507, 124, 5}, {567, 142, 1}, {624, 167, 2}, {628, 169, 8}, {648, 177, 2}});
// The last entry spans 47 consecutive requests, events 654 to 700 and slots 180 to 226, one for
// each row marked New. With the seven before it, that makes 54.
const Events newBurst = sky::test::readRequests({{854, 277, 1},
                                                 {499, 118, 1},
                                                 {341, 46, 2},
                                                 {336, 44, 1},
                                                 {277, 19, 1},
                                                 {345, 74, 1},
                                                 {654, 180, 47}});

TEST_F(FbwDispatch, EachBurstAsksForItsAreasOnEverySixthHeartbeat) {
    // The sizes are asserted first because the checks below index into the lists, and a short list
    // would be read past its end.
    ASSERT_EQ(classicBurst.size(), 53u);
    ASSERT_EQ(newBurst.size(), 54u);
    EXPECT_EQ(classicBurst.front(), "Velmora-lvar_access.FSL_STATE 277");
    EXPECT_EQ(classicBurst[26], "Velmora-lvar_access.PING 74");
    EXPECT_EQ(classicBurst[27], "Velmora-lvar_access.FENIX_ALT_RETURN 77");
    EXPECT_EQ(classicBurst.back(), "Velmora-lvar_access.FBW_380_ZOOM_OANS_R_OUT 178");
    EXPECT_EQ(newBurst[7], "Velmora-lvar_access.FBW_EFIS_L_BARO_OUT 180");
    EXPECT_EQ(newBurst.back(), "Velmora-lvar_access.FBW_FCU_HDG_TRK_OUT 226");

    for (const auto& [routine, burst] :
         {std::pair{classic, classicBurst}, std::pair{newer, newBurst}}) {
        SCOPED_TRACE(routine.name);
        // The record keeps growing across both passes, so each pass looks only at what was added
        // after this point.
        const std::size_t from = events().size();
        // Three bursts' worth leaves room for a cut-off start. For the new routine that is 162
        // requests; even with 52 left over from a classic burst, 110 remain, enough for two whole
        // bursts of 54.
        ASSERT_TRUE(
            runUntil(routine.loop, [&] { return events().size() >= from + 3 * burst.size(); }));
        // Nothing else goes out: the record is the burst, again and again (after what is left
        // of the previous routine's last one).
        const Events all = events();
        // Both ends come from the one snapshot in `all`, so the range stays consistent even if
        // more requests are recorded meanwhile.
        const Events got(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
        const auto start = std::search(got.begin(), got.end(), burst.begin(), burst.end());
        ASSERT_NE(start, got.end());
        // Passes on everything from the first whole burst to the end, not just that burst, so a
        // stray request between two bursts is part of what is compared.
        sky::test::expectBursts(Events(start, got.end()), burst);
    }
}

} // namespace
} // namespace fbw_test
