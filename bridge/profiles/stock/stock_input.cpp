// The stock profile's loop step: the profile frame around the stock code table, which turns
// the pass's panel message into simulator events, add-on events and variable writes.
#include "bridge/profiles/stock/stock.h"

#include "bridge/display/display_records.h"
#include "bridge/display/display_sender.h"
#include "bridge/display/send_state.h"
#include "bridge/options/options.h"
#include "bridge/panel/panel_input.h"
#include "bridge/profiles/kit/frame.h"
#include "bridge/profiles/kit/handlers.h"
#include "bridge/profiles/kit/rounding.h"
#include "bridge/sim/identification.h"
#include "bridge/sim/sim_commands.h"
#include "bridge/sim/sim_messages.h"

#include <algorithm>
#include <array>

// On a profile change leaveZoom clears this flag but not the two ranges below; stockStartState
// zeroes all three.
int LVFR_ZOOM = 0;
int A330_range = 0;
int A330_range_save = 0;

namespace {

namespace cat = sky::catalogue;

// Events of this table.
constexpr int HEADING_BUG_INC = cat::eventId(236, "HEADING_BUG_INC");
constexpr int HEADING_BUG_DEC = cat::eventId(237, "HEADING_BUG_DEC");
constexpr int AP_SPD_VAR_INC = cat::eventId(234, "AP_SPD_VAR_INC");
constexpr int AP_SPD_VAR_DEC = cat::eventId(235, "AP_SPD_VAR_DEC");
constexpr int AP_VS_VAR_INC = cat::eventId(243, "AP_VS_VAR_INC");
constexpr int AP_VS_VAR_DEC = cat::eventId(244, "AP_VS_VAR_DEC");
constexpr int VSZERO = cat::eventId(250, "VSZERO");
constexpr int VSHOLD = cat::eventId(249, "VSHOLD");
constexpr int AP_ATT_HOLD = cat::eventId(256, "AP_ATT_HOLD");
constexpr int AP_MACH_VAR_INC = cat::eventId(258, "AP_MACH_VAR_INC");
constexpr int AP_MACH_VAR_DEC = cat::eventId(259, "AP_MACH_VAR_DEC");
constexpr int TOGGLE_FLIGHT_DIRECTOR = cat::eventId(322, "TOGGLE_FLIGHT_DIRECTOR");
constexpr int LS = cat::eventId(323, "LS");
constexpr int SHOWSPD = cat::eventId(343, "shows");
constexpr int SHOWHDG = cat::eventId(344, "showh");
constexpr int EVENT_SPDSETDEF = cat::eventId(422, "EVENT_SPDSETDEF");
constexpr int EVENT_MACHSETDEF = cat::eventId(423, "EVENT_MACHSETDEF");
constexpr int EVENT_FBW_EFIS_BAROMODE = cat::eventId(440, "EVENT_FBW_EFIS_BAROMODE");
constexpr int EVENT_FBW_EFIS_BAROSELECTOR = cat::eventId(441, "EVENT_FBW_EFIS_BAROSELECTOR");
constexpr int KOHLSMAN_INC = cat::eventId(442, "KOHLSMAN_INC");
constexpr int KOHLSMAN_DEC = cat::eventId(443, "KOHLSMAN_DEC");
constexpr int EVENT_FBW_EFIS_BARO_SET = cat::eventId(444, "EVENT_FBW_EFIS_BARO_SET");
constexpr int EVENT_STOCK_EFIS_CSTR = cat::eventId(467, "EVENT_STOCK_EFIS_CSTR");
constexpr int EVENT_STOCK_EFIS_WPT = cat::eventId(468, "EVENT_STOCK_EFIS_WPT");
constexpr int EVENT_STOCK_EFIS_ARPT = cat::eventId(469, "EVENT_STOCK_EFIS_ARPT");
constexpr int EVENT_STOCK_EFIS_VORD = cat::eventId(470, "EVENT_STOCK_EFIS_VORD");
constexpr int EVENT_STOCK_EFIS_NDB = cat::eventId(471, "EVENT_STOCK_EFIS_NDB");
constexpr int EVENT_STOCK_EFIS_NDMODE = cat::eventId(472, "EVENT_STOCK_EFIS_NDMODE");
constexpr int EVENT_STOCK_EFIS_NDRANGE = cat::eventId(473, "EVENT_STOCK_EFIS_NDRANGE");
constexpr int EVENT_STOCK_EFIS_NAVAID_1 = cat::eventId(474, "EVENT_STOCK_EFIS_NAVAID_1");
constexpr int EVENT_STOCK_EFIS_NAVAID_2 = cat::eventId(475, "EVENT_STOCK_EFIS_NAVAID_2");
constexpr int EVENT_STOCK_ECAM_NAVAID_1 = cat::eventId(525, "EVENT_STOCK_ECAM_NAVAID_1");
constexpr int EVENT_STOCK_ECAM_NAVAID_2 = cat::eventId(526, "EVENT_STOCK_ECAM_NAVAID_2");
constexpr int APINC100 = cat::eventId(253, "apinc100");
constexpr int APINC1000 = cat::eventId(254, "apinc1000");
constexpr int MANAGEDHDG = cat::eventId(239, "MANAGEDHDG");
constexpr int SELECTEDHDG = cat::eventId(238, "SELECTEDHDG");
constexpr int MANAGEDSPEED = cat::eventId(246, "MANAGEDSPEED");
constexpr int SELECTEDSPEED = cat::eventId(245, "SELECTEDSPEED");
constexpr int MANAGEDALT = cat::eventId(248, "MANAGEDALT");
constexpr int SELECTEDALT = cat::eventId(247, "SELECTEDALT");
constexpr int AP1 = cat::eventId(242, "AP1");
constexpr int AP2 = cat::eventId(241, "ap2");
constexpr int AUTO_THROTTLE_ARM = cat::eventId(252, "AUTO_THROTTLE_ARM");
constexpr int MACH = cat::eventId(255, "mach");
constexpr int TRK = cat::eventId(257, "trk");

// Variable definitions the knobs write.
constexpr DWORD headingDefinition = 54;
constexpr DWORD altitudeDefinition = 57;
constexpr DWORD verticalSpeedDefinition = 61;

// These limits clamp the stepped counter only: from 48950 ft a +100 step stops at 49000, and from
// 500 ft a -1000 step stops at 100.
constexpr float altitudeMax = 49000, altitudeMin = 100;
constexpr float vsMax = 6000, vsMin = -6000;

void event(int id, DWORD data = 0) {
    transmitClientEvent(id, static_cast<std::int32_t>(data));
}

// Right only for pairs that start on an odd code, as 3, 13, 17 and 21 do; a pair starting on an
// even code would turn the wrong way.
bool up(int code) {
    return code % 2 == 1;
} // the knob codes come as (+, -) pairs

// The show event goes out on each turn, before the change. The panel's value is written outright
// only when NEW_FIRMWARE and HDG_value_dash are both 1; otherwise the turn becomes one INC or DEC
// event.
void headingKnob(int code) {
    event(SHOWHDG);
    if (NEW_FIRMWARE == 1 && HDG_value_dash == 1)
        setSimVariable(headingDefinition, HDG_value);
    else
        event(up(code) ? HEADING_BUG_INC : HEADING_BUG_DEC);
}

// ISINMACH_STOCK, as last stored by the dispatch routine, picks the Mach or the speed event in
// both branches. The set events carry SPD_value with its fraction cut off, since event data is a
// whole number.
void speedKnob(int code) {
    event(SHOWSPD);
    const bool mach = ISINMACH_STOCK == 1;
    if (NEW_FIRMWARE == 1 && SPD_value_dash == 1)
        event(mach ? EVENT_MACHSETDEF : EVENT_SPDSETDEF,
              static_cast<DWORD>(toInt32Truncated(SPD_value)));
    else if (up(code))
        event(mach ? AP_MACH_VAR_INC : AP_SPD_VAR_INC);
    else
        event(mach ? AP_MACH_VAR_DEC : AP_SPD_VAR_DEC);
}

void altitudeKnob(int code) {
    if (NEW_FIRMWARE == 1) {
        setSimVariable(altitudeDefinition, ALT_value);
        return;
    }
    // Without NEW_FIRMWARE, STOCK_ALT_UPDATE holds the target and each turn writes the new total.
    // Any ALTINC_STOCK other than 1000, including its start value 0, steps by 100, so 12000
    // becomes 12100.
    const float step = ALTINC_STOCK == 1000 ? 1000.0f : 100.0f;
    STOCK_ALT_UPDATE = up(code) ? std::min(STOCK_ALT_UPDATE + step, altitudeMax)
                                : std::max(STOCK_ALT_UPDATE - step, altitudeMin);
    setSimVariable(altitudeDefinition, STOCK_ALT_UPDATE);
}

void vsKnob(int code) {
    event(VSHOLD);
    if (NEW_FIRMWARE == 1) {
        if (VS_value_dash == 1) {
            // In TRK/FPA mode the knob gives degrees x1000; the aircraft takes ft/min.
            const float vs = output[out::trk] == 0
                                 ? VS_value
                                 : static_cast<float>(roundToInt(VS_value / 10000.0 * 60.0) * 100);
            // For example, a VS_value of 3000 in TRK/FPA mode gives 18 after rounding, so 1800
            // ft/min is written. Rounding before the multiplication by 100 keeps the result on
            // whole hundreds.
            setSimVariable(verticalSpeedDefinition, vs);
        } else {
            event(up(code) ? AP_VS_VAR_INC : AP_VS_VAR_DEC);
        }
        return;
    }
    // The counter steps from its own last value, not from VS_STOCK; vsCounterFollowsSimulator in
    // the profile row brings the two together again.
    STOCK_VS_UPDATE = up(code) ? std::min(STOCK_VS_UPDATE + 100.0f, vsMax)
                               : std::max(STOCK_VS_UPDATE - 100.0f, vsMin);
    setSimVariable(verticalSpeedDefinition, STOCK_VS_UPDATE);
}

// The EXPED key by its function; take-off configuration does nothing on this aircraft.
constexpr ExpedKey stockExped{{{
    {AP_ATT_HOLD},
    {TOGGLE_FLIGHT_DIRECTOR, 1},
    {LS},
    {},
}}};

// The five map filters: one at most is on.  In the order the events go out.
constexpr std::array<RadioButton, 5> mapFilterButtons{{
    {64, EVENT_STOCK_EFIS_CSTR, &STOCK_EFIS_CSTR},
    {66, EVENT_STOCK_EFIS_VORD, &STOCK_EFIS_VORD},
    {65, EVENT_STOCK_EFIS_WPT, &STOCK_EFIS_WPT},
    {67, EVENT_STOCK_EFIS_NDB, &STOCK_EFIS_NDB},
    {68, EVENT_STOCK_EFIS_ARPT, &STOCK_EFIS_ARPT},
}};
// The array order, not the code order, sets the sequence, so 66 (VORD) stands before 65 (WPT).
constexpr RadioGroup mapFilters{mapFilterButtons};

void baroPull(int) {
    event(EVENT_FBW_EFIS_BAROMODE, 2);
}
// Only mode 0 goes to 1; any other mode, STD (2) included, goes to 0. The pull above asks for 2
// whatever the mode.
void baroPush(int) {
    event(EVENT_FBW_EFIS_BAROMODE, STOCK_EFIS_BARO_STD == 0 ? 1 : 0);
}

// The LVFR A330 (its model without an A340 title) emulates the ND zoom on the range selector.
bool lvfrA330() {
    return LVFR_330 == 1 && LVFR_340 != 1;
}

constexpr std::array<int, 6> zoomRanges{0, 1, 2, 3, 3, 3};
constexpr int unzoomedRangeBase = 4;

// The position must be 0 to 5, as codes 80 to 85 and 960 to 965 give; a larger one would read past
// zoomRanges. On the LVFR A330 position 4 gives 8 unzoomed and 3 in zoom, where the last three
// positions share range 3; other aircraft get 4 itself.
int rangeFor(int position) {
    if (!lvfrA330()) return position;
    return LVFR_ZOOM == 1 ? zoomRanges[static_cast<std::size_t>(position)]
                          : position + unzoomedRangeBase;
}

// Codes 71 and 72 give modes 0 and 1. On the LVFR A330 in zoom the saved range goes out before the
// mode, and the flag is tested before it is cleared; cleared first, it would leave the zoom range
// in place.
void ndModeLeavingZoom(int code) {
    if (lvfrA330()) {
        if (LVFR_ZOOM == 1) event(EVENT_STOCK_EFIS_NDRANGE, static_cast<DWORD>(A330_range_save));
        LVFR_ZOOM = 0;
    }
    event(EVENT_STOCK_EFIS_NDMODE, static_cast<DWORD>(code - 71));
}

void ndMode(int code) {
    event(EVENT_STOCK_EFIS_NDMODE, static_cast<DWORD>(code - 71));
}

// On the LVFR A330 zoom is a range, not a mode: range 0 goes out and no mode event does. The range
// to restore isn't saved here, because ndRange stores it at each range key.
void ndModeZoom(int) {
    if (lvfrA330()) {
        LVFR_ZOOM = 1;
        event(EVENT_STOCK_EFIS_NDRANGE, 0);
    } else {
        event(EVENT_STOCK_EFIS_NDMODE, 4);
    }
}

void ndRange(int code) {
    const int position = code - 80;
    const int r = rangeFor(position);
    // The saved range is the unzoomed one even during zoom: code 82 then sends 2 but saves 6, so
    // leaving zoom restores the range for the selector's latest position.
    if (lvfrA330()) A330_range_save = position + unzoomedRangeBase;
    A330_range = r;
    event(EVENT_STOCK_EFIS_NDRANGE, static_cast<DWORD>(r));
}

// The NAVAID switches go to the side(s) the user drives, first officer's event first; a
// setting outside 0 to 2 drives neither side.
constexpr SideRule stockSides{SideOrder::FirstOfficerFirst, OutOfRange::Neither};
constexpr SideEvents navaid1Events{EVENT_STOCK_ECAM_NAVAID_1, EVENT_STOCK_EFIS_NAVAID_1};
constexpr SideEvents navaid2Events{EVENT_STOCK_ECAM_NAVAID_2, EVENT_STOCK_EFIS_NAVAID_2};
constexpr SideControl navaid1{navaid1Events, stockSides};
constexpr SideControl navaid2{navaid2Events, stockSides};
// Events and stored values are paired by position, ECAM before EFIS in both lists; swapping one
// list alone would compare one side with the other side's value.
constexpr SideReport navaid1Report{
    navaid1Events, {&STOCK_ECAM_NAVAID_1, &STOCK_EFIS_NAVAID_1}, stockSides};
constexpr SideReport navaid2Report{
    navaid2Events, {&STOCK_ECAM_NAVAID_2, &STOCK_EFIS_NAVAID_2}, stockSides};

// A report sends its event only on a difference, unlike baroUnitKey, which sends at each press.
void baroUnitReport(int code) {
    const int unit = code - 94; // 0 inHg, 1 hPa
    if (STOCK_EFIS_BARO_HGHPA != static_cast<float>(unit))
        event(EVENT_FBW_EFIS_BAROSELECTOR, static_cast<DWORD>(unit));
}

// The event goes out only from the opposite step: 98 needs 1000 and 99 needs 100. While
// ALTINC_STOCK is still 0, neither is sent.
void altStepReport(int code) {
    if (code == 98 && ALTINC_STOCK == 1000) event(APINC100);
    if (code == 99 && ALTINC_STOCK == 100) event(APINC1000);
}

void baroKnob(int code) {
    // Mode 2 is STD: the turn is dropped there and no pressure event goes out.
    if (STOCK_EFIS_BARO_STD == 2) return;
    if (NEW_FIRMWARE == 1 && BARO_value_dash == 1)
        transmitClientEvent(EVENT_FBW_EFIS_BARO_SET, baroSixteenths(baro_value, standardBaroScale));
    else
        event(code == 101 ? KOHLSMAN_INC : KOHLSMAN_DEC);
}

void baroUnitKey(int code) {
    event(EVENT_FBW_EFIS_BAROSELECTOR, static_cast<DWORD>(code - 103));
}

void ndModeReport(int code) {
    const int position = code - 950;
    if (STOCK_EFIS_NDMODE != position) event(EVENT_STOCK_EFIS_NDMODE, static_cast<DWORD>(position));
}

// A330_range_save is 0 until a range key is pressed on the LVFR A330; once it is set, a report
// only records its range in A330_range and sends nothing. Before that, code 962 on that aircraft
// out of zoom maps to 6, which is sent if STOCK_EFIS_NDRANGE differs.
void ndRangeReport(int code) {
    const int r = rangeFor(code - 960);
    A330_range = r;
    if (STOCK_EFIS_NDRANGE != r && A330_range_save == 0)
        event(EVENT_STOCK_EFIS_NDRANGE, static_cast<DWORD>(r));
}

// The full frame drops the EFIS module's codes while the module is absent, so their handlers don't
// check for it. A code without a row, such as 58, finds no handler. LOC and APPR (53 and 55) send
// the bridge's own events, which answerKey turns into simulator events once the dispatch routine
// receives them.
constexpr CodeRow stockCodes[] = {
    fixedKey(1, MANAGEDHDG),
    fixedKey(2, SELECTEDHDG),
    onCodes<headingKnob>(3, 4),
    fixedKey(11, MANAGEDSPEED),
    fixedKey(12, SELECTEDSPEED),
    onCodes<speedKnob>(13, 14),
    fixedKey(15, MANAGEDALT),
    fixedKey(16, SELECTEDALT),
    onCodes<altitudeKnob>(17, 18),
    vsPushPull(19, VSZERO),
    vsPushPull(20, VSHOLD),
    onCodes<vsKnob>(21, 22),
    fixedKey(50, AP1),
    fixedKey(51, AP2),
    fixedKey(52, AUTO_THROTTLE_ARM),
    fixedKey(53, stockLocKey),
    expedKey(54, stockExped),
    fixedKey(55, stockApprKey),
    fixedKey(56, MACH),
    fixedKey(57, TRK),
    fixedKey(59, APINC100),
    fixedKey(60, APINC1000),
    fixedKey(62, TOGGLE_FLIGHT_DIRECTOR, 1),
    fixedKey(63, LS),
    radioGroup(64, 68, mapFilters),
    onCodes<baroPull>(69, 69),
    onCodes<baroPush>(70, 70),
    onCodes<ndModeLeavingZoom>(71, 72),
    onCodes<ndMode>(73, 75),
    onCodes<ndModeZoom>(76, 76),
    sideControl(77, 79, navaid1),
    onCodes<ndRange>(80, 85),
    sideControl(86, 88, navaid2),
    onCodes<baroUnitReport>(94, 95),
    onCodes<altStepReport>(98, 99),
    onCodes<baroKnob>(101, 102),
    onCodes<baroUnitKey>(103, 104),
    onCodes<ndModeReport>(950, 954),
    onCodes<ndRangeReport>(960, 965),
    sideReport(970, 972, navaid1Report),
    sideReport(980, 982, navaid2Report),
};
static_assert(rowsApart(stockCodes));

constexpr ProfileLoop stockLoop{fullFrame, stockCodes, dispatchRoutinestock};

} // namespace

void loop_stock() {
    loop_common(stockLoop);
}
