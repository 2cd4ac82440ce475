// The Fenix dispatch routine in a real session with the simulator stand-in: every read-back it
// stores, with its conversion, the areas it leaves alone, and its burst of read requests.
#include "tests/bridge/profiles/fenix/fenix_session.h"
#include "tests/support/profile_dispatch.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

#include <variant>

namespace fenix_test {
namespace {

using namespace std::chrono_literals;
using sky::test::given;
using sky::test::kept;
using sky::test::stored;

// Where one area's read-back goes.
struct Row {
    // The name handed to setArea(), and the label printed when this row's check fails.
    const char* area;
    sky::test::ReadBack value;
};

// Order matters at the end of this table: StoresEveryReadBackWithItsConversion sets the areas from
// first to last and takes the last row as the sign that all have arrived. With 51 rows, it waits
// until FENIX_ND reads 51. A row appended here becomes the new sign, so its converted value has to
// equal the new row count.
const std::vector<Row> rows = {
    {"Korventhal-loc_fenix", &FENIX_LOC},
    {"Korventhal-trk_fenix", &FENIX_HDGTRK},
    {"Korventhal-EXPED_fenix", &FENIX_EXPED},
    {"Korventhal-speeddot_fenix", &FENIX_SPDDOT},
    {"Korventhal-ATHR_fenix", &FENIX_ATHR},
    {"Korventhal-AP2_fenix", &FENIX_AP2},
    {"Korventhal-headingdot_fenix", &FENIX_HDGDOT},
    {"Korventhal-altitudedot_fenix", &FENIX_ALTDOT},
    {"Korventhal-approach_fenix", &FENIX_APPR},
    {"Korventhal-mach_fenix", &FENIX_SPDMACH},
    {"Korventhal-AP1_fenix", &FENIX_AP1},
    {"Korventhal-LS1-fenix", &FENIX_LS1},
    {"Korventhal-LS2-fenix", &FENIX_LS2},
    {"Korventhal-FD1-fenix", &FENIX_FD1},
    {"Korventhal-FD2-fenix", &FENIX_FD2},
    {"Korventhal-announ-fenix", &FENIX_ALLON},
    {"Velmora_FENIX_SPD_RETURN", &FENIX_SPD},
    {"Velmora_FENIX_HDG_RETURN", &FENIX_HDG},
    {"Velmora_FENIX_ALT_RETURN", &FENIX_ALT},
    {"Velmora_FENIX_VS_RETURN", &FENIX_VS},
    {"Velmora_FENIX_ALT_INC_RETURN", &FENIX_ALT_INC},
    {"Velmora_FENIX_SPD_DASH_RETURN", &FENIX_SPD_DASH},
    {"Velmora_FENIX_HDG_DASH_RETURN", &FENIX_HDG_DASH},
    {"Velmora_FENIX_VS_DASH_RETURN", &FENIX_VS_DASH},
    {"Velmora_FENIX_EFIS_BARO_HG_OUT", &FENIX_EFIS_BARO_HG},
    {"Velmora_FENIX_EFIS_BARO_HPA_OUT", &FENIX_EFIS_BARO_HPA},
    {"Velmora_FENIX_EFIS_BARO_STD_OUT", &FENIX_EFIS_BARO_STD},
    {"Velmora_FENIX_EFIS_BARO_MODE_OUT", &FENIX_EFIS_BARO_MODE},
    {"Velmora_FENIX_EFIS_CSTR_OUT", &FENIX_EFIS_CSTR},
    {"Velmora_FENIX_EFIS_WPT_OUT", &FENIX_EFIS_WPT},
    {"Velmora_FENIX_EFIS_ARPT_OUT", &FENIX_EFIS_ARPT},
    {"Velmora_FENIX_EFIS_VORD_OUT", &FENIX_EFIS_VORD},
    {"Velmora_FENIX_EFIS_NDB_OUT", &FENIX_EFIS_NDB},
    {"Velmora_FENIX_EFIS_NDMODE_OUT", &FENIX_EFIS_NDMODE},
    {"Velmora_FENIX_EFIS_NDRANGE_OUT", &FENIX_EFIS_NDRANGE},
    {"Velmora_FENIX_EFIS_NAVAID_1_OUT", &FENIX_EFIS_NAVAID_1},
    {"Velmora_FENIX_EFIS_NAVAID_2_OUT", &FENIX_EFIS_NAVAID_2},
    {"Velmora_FENIX_ECAM_BARO_HG_OUT", &FENIX_ECAM_BARO_HG},
    {"Velmora_FENIX_ECAM_BARO_HPA_OUT", &FENIX_ECAM_BARO_HPA},
    {"Velmora_FENIX_ECAM_BARO_STD_OUT", &FENIX_ECAM_BARO_STD},
    {"Velmora_FENIX_ECAM_BARO_MODE_OUT", &FENIX_ECAM_BARO_MODE},
    {"Velmora_FENIX_ECAM_CSTR_OUT", &FENIX_ECAM_CSTR},
    {"Velmora_FENIX_ECAM_WPT_OUT", &FENIX_ECAM_WPT},
    {"Velmora_FENIX_ECAM_ARPT_OUT", &FENIX_ECAM_ARPT},
    {"Velmora_FENIX_ECAM_VORD_OUT", &FENIX_ECAM_VORD},
    {"Velmora_FENIX_ECAM_NDB_OUT", &FENIX_ECAM_NDB},
    {"Velmora_FENIX_ECAM_NDMODE_OUT", &FENIX_ECAM_NDMODE},
    {"Velmora_FENIX_ECAM_NDRANGE_OUT", &FENIX_ECAM_NDRANGE},
    {"Velmora_FENIX_ECAM_NAVAID_1_OUT", &FENIX_ECAM_NAVAID_1},
    {"Velmora_FENIX_ECAM_NAVAID_2_OUT", &FENIX_ECAM_NAVAID_2},
    {"Velmora_FENIX_ND_OUT", &FENIX_ND},
};

class FenixDispatch : public FenixSession {
  protected:
    FenixDispatch() : FenixSession(0, R"({"edition": "MSFS 2024"})") {}

    // Runs Fenix loop steps until `done` holds.
    static bool runUntil(const std::function<bool()>& done) {
        // The result says whether `done` came to hold; callers must check it, since the values
        // they read afterwards mean nothing if the wait gave up.
        return sky::test::runUntil(loop_fenix, done);
    }

    // The requested duration is ignored: a sleep lasts about 1 ms, so many loop steps pass quickly
    // while other threads still get their turn.
    sky::ScopedSleep fastSleep{[](int) { std::this_thread::sleep_for(1ms); }};
};

// Each area gets a value of its own, kept with its conversion.
TEST_F(FenixDispatch, StoresEveryReadBackWithItsConversion) {
    // The value depends on the row's index, so two read-backs stored in each other's variable fail
    // the comparison below. All areas are set before the first loop step runs.
    for (std::size_t i = 0; i < rows.size(); ++i)
        sim->setArea(rows[i].area, given(i, rows[i].value));
    // Stops the test here if the last row never arrives; otherwise every row behind it in the wait
    // would report a failure of its own.
    ASSERT_TRUE(
        runUntil([&] { return stored(rows.back().value) == static_cast<double>(rows.size()); }));
    // kept() gives the expected value after the target's conversion, so the int and float targets
    // share this one check.
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(stored(rows[i].value), kept(i, rows[i].value)) << rows[i].area;
}

TEST_F(FenixDispatch, TruncatesIntsTowardZeroAndKeepsFloats) {
    // The three FENIX_LOC rows expect 1, 0 and -2 in turn. Neighbours differ, so a value left from
    // the row before cannot satisfy the next wait. The inputs also tell truncation from its
    // alternatives: rounding would make 1.9 into 2, and flooring would make -0.5 into -1 and -2.7
    // into -3.
    const struct {
        const char* area;
        double value;
        // Polled by runUntil(), so it only reads the globals. The float rows compare with a float
        // literal because 250.4 has no exact binary form: the double 250.4 would not equal the
        // stored float.
        std::function<bool()> stored;
    } cases[] = {
        {"Korventhal-loc_fenix", 1.9, [] { return FENIX_LOC == 1; }},
        {"Korventhal-loc_fenix", -0.5, [] { return FENIX_LOC == 0; }},
        {"Korventhal-loc_fenix", -2.7, [] { return FENIX_LOC == -2; }},
        {"Velmora_FENIX_SPD_RETURN", 250.4, [] { return FENIX_SPD == 250.4f; }},
        {"Velmora_FENIX_VS_RETURN", -3000.5, [] { return FENIX_VS == -3000.5f; }},
        {"Velmora_FENIX_ALT_RETURN", -100,
         [] { return FENIX_ALT == -100 && atc_fnx_or_lvfr == 0; }},
    };
    // One value at a time, each awaited before the next is set, because several rows write the
    // same area and a later value would hide an earlier one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        sim->setArea(c.area, c.value);
        EXPECT_TRUE(runUntil(c.stored));
    }
}

// Area 57 is the iniBuilds speed: this routine leaves it and the iniBuilds flag alone.
TEST_F(FenixDispatch, LeavesTheIniBuildsSpeedAlone) {
    // Both start at a known 0, so that a write by the routine shows: the area is given 250 below,
    // and the flag would have to leave 0.
    A320v2_SPD = 0;
    inibuilds_a320 = 0;
    sim->setArea("Velmora_A320v2_SPD", 250);
    sim->setArea("Korventhal-loc_fenix", 7); // behind it: once stored, area 57 has passed
    // Without this wait the two zero checks could pass simply because nothing had been dispatched
    // yet.
    ASSERT_TRUE(runUntil([] { return FENIX_LOC == 7; }));
    EXPECT_EQ(A320v2_SPD, 0);
    EXPECT_EQ(inibuilds_a320, 0);
}

// The read requests of the burst, in order: first event id, first add-on slot, how many.
const Events expectedBurst = sky::test::readRequests({{854, 277, 1},
                                                      {499, 118, 1},
                                                      {277, 19, 1},
                                                      {341, 46, 1},
                                                      {342, 47, 1},
                                                      {283, 26, 11},
                                                      {328, 40, 4},
                                                      {337, 45, 1},
                                                      {345, 74, 1},
                                                      {347, 75, 8},
                                                      {454, 99, 13},
                                                      {512, 129, 13},
                                                      {568, 143, 1}});

TEST_F(FenixDispatch, BurstAsksForTheFenixReadBacksOnEverySixthHeartbeat) {
    // Guards the table itself: its 13 rows expand to 57 requests. The row {283, 26, 11}, for
    // example, stands for events 283 to 293 on slots 26 to 36.
    ASSERT_EQ(expectedBurst.size(), 57u);
    // Waits for two whole bursts, 114 events, so that the repetition is covered and not just the
    // first round.
    ASSERT_TRUE(runUntil([&] { return events().size() >= 2 * expectedBurst.size(); }));
    // Nothing else goes out: the record is the burst, again and again.
    sky::test::expectBursts(events(), expectedBurst);
}

} // namespace
} // namespace fenix_test
