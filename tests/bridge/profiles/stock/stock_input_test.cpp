// The stock code table: each panel message, from the panel emulator through the stock loop
// step, as the simulator stand-in records the events and variable writes it receives.
#include "bridge/profiles/stock/stock.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/display/display_records.h"
#include "bridge/display/display_sender.h"
#include "bridge/display/send_state.h"
#include "bridge/options/options.h"
#include "bridge/panel/panel_input.h"
#include "bridge/panel/panel_link.h"
#include "bridge/panel/serial_port.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/identification.h"
#include "bridge/sim/session.h"
#include "bridge/sim/sim_commands.h"
#include "platform/clock.h"
#include "tests/support/profile_input.h"

namespace {

using namespace std::chrono_literals;
using sky::test::Commands;

// The aircraft the stand-in reports, as identification and the title rule see it.
enum class Aircraft { Stock, LvfrA330, LvfrA340 };

// Drives one panel message at a time through the stock profile and compares the ordered list of
// commands that `handle` returns. `fly` picks the aircraft first, `startState` then puts the
// globals at known values, and a case's own change comes last. The profile's state is global and
// outlives a message, so a case that skips the reset would inherit what the one before it left.
// Tests that need the history of several messages call `startState` once and then `handle`
// repeatedly.
class StockInput : public sky::test::ProfileInput {
  protected:
    StockInput()
        : ProfileInput(6, R"({"addon": {"installed": false}})",
                       {loop_stock,
                        dispatchRoutinestock,
                        {19, 46, 47, 18, 20, 21, 22, 23, 24, 25, 37,  48,  51,  57, 83,
                         84, 90, 91, 92, 93, 94, 95, 96, 97, 98, 118, 122, 123, 277}}) {}

    // The profile state each case starts from: a panel without knob values, a plain stock
    // aircraft, both EFIS sides, the EXPED key as EXPED, every read-back 0.
    void startState() {
        // A terminator in the first byte makes the buffer an empty string, so text left by an
        // earlier case cannot run in front of the next message.
        inDataBuffer[0] = '\0';
        split = nullptr;
        resetDISPLAY();
        HDG_value_dash = SPD_value_dash = VS_value_dash = BARO_value_dash = 0;
        // Read before `stockStartState` and put back after it, so the case keeps its aircraft
        // whatever that call writes to the flag.
        const int lvfr340 = LVFR_340; // the aircraft `fly` chose
        stockStartState();
        LVFR_340 = lvfr340;
        // Together with the altitude below this is the base of the knob cases: "17;" without a
        // value gives 5000 + 100 = 5100.
        ALTINC_STOCK = 100;
        STOCK_ALT_UPDATE = 5000;
        STOCK_VS_UPDATE = 0;
        // With this slot at 1 the V/S knob limits are narrower: "22,-3000;" then writes -1800.
        output[out::trk] = 0;
        EXPEDSTATUS.store(0);
        // At 0 a NAVAID message reaches both sides and gives two commands; at 1 only the EFIS
        // event is sent, at 2 only the ECAM one.
        efis_c_status.store(0);
    }

    // Makes the stand-in report `a` and pumps the session until identification agrees.
    void fly(Aircraft a) {
        // True for the A340 as well, so that aircraft must end with both flags set, while the A330
        // has only `LVFR_330`.
        const bool lvfr = a != Aircraft::Stock;
        const bool a340 = a == Aircraft::LvfrA340;
        // Both LVFR aircraft report the same ATC model, so only the title tells them apart. The
        // plain stock aircraft keeps an LVFR title here but must still end with both flags at 0,
        // so the title alone may not decide.
        sim->setVariable("ATC MODEL", std::string(lvfr ? "ATCCOM.AC_MODEL_A330.0.text"
                                                       : "ATCCOM.AC_MODEL_A320.0.text"));
        sim->setVariable("TITLE", std::string(a340 ? "LVFR A340-600" : "LVFR A330-300"));
        const auto end = std::chrono::steady_clock::now() + 2s;
        // Waits for both flags, for two seconds at most. If they already agree the body never
        // runs, so consecutive cases with the same aircraft cost no waiting.
        while ((LVFR_330 != lvfr || LVFR_340 != a340) && std::chrono::steady_clock::now() < end) {
            // SimConnect delivers queued messages only when asked, so without this call the new
            // model and title would never reach the dispatch routine.
            SimConnect_CallDispatch(hSimconnect, dispatchRoutinestock, nullptr);
            std::this_thread::sleep_for(1ms);
        }
        // The flags are checked after the loop because it also ends on a timeout. ASSERT needs a
        // function returning void and leaves only `fly`.
        ASSERT_EQ(LVFR_330, lvfr ? 1 : 0);
        ASSERT_EQ(LVFR_340, a340 ? 1 : 0);
    }
};

// One row of the table. Rows are filled by position, so the order of the fields matters, and the
// aircraft stands last because its default lets stock rows leave it out.
struct Case {
    const char* message;
    // Runs after the common start state and changes only what this row needs to differ.
    std::function<void()> state;
    // The complete list in order; an empty one means the message must send nothing.
    Commands expected;
    Aircraft aircraft = Aircraft::Stock;
};

const auto none = [] {};
// Ends in a space so that the value can follow directly. As a plain character pointer it has to be
// wrapped in `std::string` before text can be added to it.
constexpr const char* heading = "write AUTOPILOT HEADING LOCK DIR:3 ";
constexpr const char* altitude = "write AUTOPILOT ALTITUDE LOCK VAR:3 ";
constexpr const char* verticalSpeed = "write AUTOPILOT VERTICAL HOLD VAR:3 ";
// The table below uses this string while it is being initialised, so the definition has to stay
// above it.
const std::string efis = "Velmora-lvar_access.EVENT_STOCK_EFIS_";
const std::string baro = "Velmora-lvar_access.EVENT_FBW_EFIS_";
constexpr Aircraft a330 = Aircraft::LvfrA330;

// Several codes appear more than once, with a different state or aircraft. Limits are tested by
// stepping over them: "18;" from 150 would give 50 and stops at 100, and "22;" from -5950 stops at
// -6000. For the baro knob 2992 means 29.92 inHg, about 1013.2 hPa, which times 16 is 16211, while
// 1013 is taken as hPa and gives 16208.
const Case cases[] = {
    // FCU knobs, with and without the panel's value.
    {"1;", none, {"Korventhal-lvar_access.MANAGEDHDG 0"}},
    {"2;", none, {"Korventhal-lvar_access.SELECTEDHDG 0"}},
    {"3,275;", none, {"Korventhal-lvar_access.showh 0", std::string(heading) + "275"}},
    {"4,90;", none, {"Korventhal-lvar_access.showh 0", std::string(heading) + "90"}},
    {"3;", none, {"Korventhal-lvar_access.showh 0", "HEADING_BUG_INC 0"}},
    {"4;", none, {"Korventhal-lvar_access.showh 0", "HEADING_BUG_DEC 0"}},
    {"11;", none, {"Korventhal-lvar_access.MANAGEDSPEED 0"}},
    {"12;", none, {"Korventhal-lvar_access.SELECTEDSPEED 0"}},
    {"13,250;",
     none,
     {"Korventhal-lvar_access.shows 0", "Velmora-lvar_access.EVENT_SPDSETDEF 250"}},
    {"14,78;",
     [] { ISINMACH_STOCK = 1; },
     {"Korventhal-lvar_access.shows 0", "Velmora-lvar_access.EVENT_MACHSETDEF 78"}},
    {"13;", none, {"Korventhal-lvar_access.shows 0", "AP_SPD_VAR_INC 0"}},
    {"14;", none, {"Korventhal-lvar_access.shows 0", "AP_SPD_VAR_DEC 0"}},
    {"13;", [] { ISINMACH_STOCK = 1; }, {"Korventhal-lvar_access.shows 0", "AP_MACH_VAR_INC 0"}},
    {"14;", [] { ISINMACH_STOCK = 1; }, {"Korventhal-lvar_access.shows 0", "AP_MACH_VAR_DEC 0"}},
    {"15;", none, {"Korventhal-lvar_access.MANAGEDALT 0"}},
    {"16;", none, {"Korventhal-lvar_access.SELECTEDALT 0"}},
    {"17,12000;", none, {std::string(altitude) + "12000"}},
    {"17;",
     [] {
         // A full step from 48500 would reach 49500, so the result shows the upper limit of 49000.
         ALTINC_STOCK = 1000;
         STOCK_ALT_UPDATE = 48500;
     },
     {std::string(altitude) + "49000"}},
    {"17;", none, {std::string(altitude) + "5100"}},
    {"18;", [] { STOCK_ALT_UPDATE = 150; }, {std::string(altitude) + "100"}},
    {"18;", [] { ALTINC_STOCK = 1000; }, {std::string(altitude) + "4000"}},
    {"19;", none, {"Korventhal-lvar_access.VSZERO 0"}},
    {"20;", none, {"Korventhal-lvar_access.VSHOLD 0"}},
    {"21,1500;", none, {"Korventhal-lvar_access.VSHOLD 0", std::string(verticalSpeed) + "1500"}},
    {"22,-3000;",
     [] { output[out::trk] = 1; },
     {"Korventhal-lvar_access.VSHOLD 0", std::string(verticalSpeed) + "-1800"}},
    {"21;", [] { NEW_FIRMWARE = 1; }, {"Korventhal-lvar_access.VSHOLD 0", "AP_VS_VAR_INC 0"}},
    {"22;", [] { NEW_FIRMWARE = 1; }, {"Korventhal-lvar_access.VSHOLD 0", "AP_VS_VAR_DEC 0"}},
    {"21;",
     [] { STOCK_VS_UPDATE = 5950; },
     {"Korventhal-lvar_access.VSHOLD 0", std::string(verticalSpeed) + "6000"}},
    {"22;",
     [] { STOCK_VS_UPDATE = -5950; },
     {"Korventhal-lvar_access.VSHOLD 0", std::string(verticalSpeed) + "-6000"}},
    // FCU keys; LOC and APPR go to the bridge itself first, which answers them.
    {"50;", none, {"Korventhal-lvar_access.AP1 0"}},
    {"51;", none, {"Korventhal-lvar_access.ap2 0"}},
    {"52;", none, {"AUTO_THROTTLE_ARM 0"}},
    {"53;", none, {"My.event 0", "AP_LOC_HOLD 0"}},
    {"55;", none, {"My.event2 0", "AP_APR_HOLD 0"}},
    {"56;", none, {"Korventhal-lvar_access.mach 0"}},
    {"57;", none, {"Korventhal-lvar_access.trk 0"}},
    {"58;", none, {}},
    {"59;", none, {"Korventhal-lvar_access.apinc100 0"}},
    {"60;", none, {"Korventhal-lvar_access.apinc1000 0"}},
    // The EXPED key by its function.
    {"54;", none, {"AP_ATT_HOLD 0"}},
    {"54;", [] { EXPEDSTATUS.store(1); }, {"TOGGLE_FLIGHT_DIRECTOR 1"}},
    {"54;", [] { EXPEDSTATUS.store(2); }, {"Korventhal-lvar_access.LS 0"}},
    {"54;", [] { EXPEDSTATUS.store(3); }, {}},
    // EFIS keys and the map filters (at most one on).
    {"61;", none, {}},
    {"62;", none, {"TOGGLE_FLIGHT_DIRECTOR 1"}},
    {"63;", none, {"Korventhal-lvar_access.LS 0"}},
    {"64;",
     [] { STOCK_EFIS_CSTR = 1; },
     {efis + "CSTR 0", efis + "VORD 0", efis + "WPT 0", efis + "NDB 0", efis + "ARPT 0"}},
    {"65;",
     [] { STOCK_EFIS_CSTR = 1; },
     {efis + "CSTR 0", efis + "VORD 0", efis + "WPT 1", efis + "NDB 0", efis + "ARPT 0"}},
    {"66;",
     none,
     {efis + "CSTR 0", efis + "VORD 1", efis + "WPT 0", efis + "NDB 0", efis + "ARPT 0"}},
    {"67;",
     none,
     {efis + "CSTR 0", efis + "VORD 0", efis + "WPT 0", efis + "NDB 1", efis + "ARPT 0"}},
    {"68;",
     [] { STOCK_EFIS_ARPT = 1; },
     {efis + "CSTR 0", efis + "VORD 0", efis + "WPT 0", efis + "NDB 0", efis + "ARPT 0"}},
    {"69;", none, {baro + "BAROMODE 2"}},
    {"70;", none, {baro + "BAROMODE 1"}},
    {"70;", [] { STOCK_EFIS_BARO_STD = 1; }, {baro + "BAROMODE 0"}},
    // ND mode, with the LVFR A330's zoom.
    {"71;", none, {efis + "NDMODE 0"}},
    {"72;",
     [] {
         // Leaving zoom by choosing another mode first sends the saved range, 6, and then the
         // mode.
         LVFR_ZOOM = 1;
         A330_range_save = 6;
     },
     {efis + "NDRANGE 6", efis + "NDMODE 1"},
     a330},
    {"71;",
     [] {
         // The same zoom state as in the A330 row above, yet no range is sent: restoring it
         // belongs to the A330 alone.
         LVFR_ZOOM = 1;
         A330_range_save = 6;
     },
     {efis + "NDMODE 0"},
     Aircraft::LvfrA340},
    {"73;", none, {efis + "NDMODE 2"}},
    {"75;", [] { LVFR_ZOOM = 1; }, {efis + "NDMODE 4"}, a330},
    {"76;", none, {efis + "NDMODE 4"}},
    {"76;", none, {efis + "NDRANGE 0"}, a330},
    // NAVAID switches to the sides the user drives, first officer first.
    {"79;", none, {"Velmora-lvar_access.EVENT_STOCK_ECAM_NAVAID_1 2", efis + "NAVAID_1 2"}},
    {"78;", [] { efis_c_status.store(1); }, {efis + "NAVAID_1 1"}},
    {"77;", [] { efis_c_status.store(2); }, {"Velmora-lvar_access.EVENT_STOCK_ECAM_NAVAID_1 0"}},
    {"88;", none, {"Velmora-lvar_access.EVENT_STOCK_ECAM_NAVAID_2 2", efis + "NAVAID_2 2"}},
    {"86;", [] { efis_c_status.store(1); }, {efis + "NAVAID_2 0"}},
    // ND range, with the LVFR A330's ranges in and out of zoom.
    {"82;", none, {efis + "NDRANGE 2"}},
    {"82;", none, {efis + "NDRANGE 6"}, a330},
    {"85;", [] { LVFR_ZOOM = 1; }, {efis + "NDRANGE 3"}, a330},
    // Reports bring the aircraft to the panel's position only where it differs.
    {"94;", [] { STOCK_EFIS_BARO_HGHPA = 1; }, {baro + "BAROSELECTOR 0"}},
    {"94;", none, {}},
    {"95;", none, {baro + "BAROSELECTOR 1"}},
    {"95;", [] { STOCK_EFIS_BARO_HGHPA = 1; }, {}},
    {"98;", [] { ALTINC_STOCK = 1000; }, {"Korventhal-lvar_access.apinc100 0"}},
    {"98;", none, {}},
    {"99;", none, {"Korventhal-lvar_access.apinc1000 0"}},
    {"99;", [] { ALTINC_STOCK = 1000; }, {}},
    // The baro knob: hPa x16 from the panel's value, steps without it, nothing in STD.
    {"101,2992;", none, {baro + "BARO_SET 16211"}},
    {"102,1013;", none, {baro + "BARO_SET 16208"}},
    {"101;", none, {"KOHLSMAN_INC 0"}},
    {"102;", none, {"KOHLSMAN_DEC 0"}},
    {"101,2992;", [] { STOCK_EFIS_BARO_STD = 2; }, {}},
    {"103;", none, {baro + "BAROSELECTOR 0"}},
    {"104;", none, {baro + "BAROSELECTOR 1"}},
    {"952;", none, {efis + "NDMODE 2"}},
    {"952;", [] { STOCK_EFIS_NDMODE = 2; }, {}},
    {"955;", none, {}},
    {"963;", none, {efis + "NDRANGE 3"}},
    {"963;", [] { STOCK_EFIS_NDRANGE = 3; }, {}},
    {"963;", none, {efis + "NDRANGE 7"}, a330},
    {"963;", [] { A330_range_save = 6; }, {}},
    {"972;", [] { STOCK_EFIS_NAVAID_1 = 2; }, {"Velmora-lvar_access.EVENT_STOCK_ECAM_NAVAID_1 2"}},
    {"971;", [] { efis_c_status.store(1); }, {efis + "NAVAID_1 1"}},
    {"980;",
     [] {
         // Both read-backs differ from the reported 0, so each side gets its own command.
         STOCK_EFIS_NAVAID_2 = 1;
         STOCK_ECAM_NAVAID_2 = 1;
     },
     {"Velmora-lvar_access.EVENT_STOCK_ECAM_NAVAID_2 0", efis + "NAVAID_2 0"}},
    {"981;",
     [] {
         // Only the ECAM side is driven and it already holds the reported 1. The EFIS read-back is
         // still 0, but that difference must not cause a command.
         STOCK_ECAM_NAVAID_2 = 1;
         efis_c_status.store(2);
     },
     {}},
};

// Runs the whole table in one test, so the simulator session is set up once and the aircraft
// changes in flight, as it does for a330 rows between stock ones.
TEST_F(StockInput, EachCodeGivesExactlyItsCommands) {
    for (const Case& c : cases) {
        // Names the message in a failure; where a code has several rows, the expected list printed
        // with it tells which one failed.
        SCOPED_TRACE(c.message);
        fly(c.aircraft);
        // Has to follow `fly`, whose chosen aircraft it preserves, and precede the row's own
        // change, which it would otherwise overwrite.
        startState();
        c.state();
        // Compares whole lists, so an extra, missing or swapped command fails as well as a wrong
        // value.
        EXPECT_EQ(handle(c.message), c.expected);
    }
}

// Both pushes, managed and selected, must mark the V/S display for sending, besides the event that
// the table checks.
TEST_F(StockInput, VsKnobPushShowsTheNewTargetAtOnce) {
    for (const char* message : {"19;", "20;"}) {
        startState();
        // The last shown values start equal to the current ones, so a difference afterwards can
        // only come from the message.
        old_output[out::vs] = output[out::vs];
        old_output[out::fpa] = output[out::fpa];
        VS_send = 0;
        handle(message);
        EXPECT_EQ(VS_send, 1);
        // 999 replaces the remembered value, for V/S and FPA alike, so whichever of them the
        // window shows counts as changed.
        EXPECT_EQ(old_output[out::vs], 999);
        EXPECT_EQ(old_output[out::fpa], 999);
    }
}

// Follows one flight through zoom and out again. The state is not reset between messages, because
// each step depends on what the previous one stored.
TEST_F(StockInput, LvfrA330ZoomRestoresTheRangeChosenOutsideIt) {
    fly(Aircraft::LvfrA330);
    startState();
    // The A330 counts its ranges four higher outside zoom: code 81 stands for 1 and is sent as 5,
    // as 82 is sent as 6.
    EXPECT_EQ(handle("81;"), Commands{efis + "NDRANGE 5"});
    EXPECT_EQ(A330_range_save, 5);
    // On this aircraft code 76 switches zoom on by sending range 0, where the stock aircraft would
    // get mode 4.
    EXPECT_EQ(handle("76;"), Commands{efis + "NDRANGE 0"});
    EXPECT_EQ(LVFR_ZOOM, 1);
    // In zoom the plain index 2 is sent, while the range for later is still saved with the offset,
    // 2 + 4 = 6.
    EXPECT_EQ(handle("82;"), Commands{efis + "NDRANGE 2"});
    EXPECT_EQ(A330_range_save, 6);
    // This mode does not end zoom, so no saved range is sent with it.
    EXPECT_EQ(handle("74;"), Commands{efis + "NDMODE 3"});
    EXPECT_EQ(LVFR_ZOOM, 1);
    // Sends the 6 chosen during zoom, not the 5 from before it. The outer parentheses keep the
    // macro from splitting the braces at the comma.
    EXPECT_EQ(handle("72;"), (Commands{efis + "NDRANGE 6", efis + "NDMODE 1"}));
    EXPECT_EQ(LVFR_ZOOM, 0);
}

} // namespace
