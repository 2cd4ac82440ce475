// The stock profile's loop step: the profile frame around the stock code table, which turns
// the pass's panel message into simulator events, add-on events and variable writes.
#include "bridge/profiles/stock.h"

#include "bridge/app/settings.h"
#include "bridge/display/display_records.h"
#include "bridge/display/display_sender.h"
#include "bridge/display/send_state.h"
#include "bridge/panel/panel_input.h"
#include "bridge/profiles/profile_frame.h"
#include "bridge/profiles/rounding.h"
#include "bridge/sim/identification.h"
#include "bridge/sim/sim_commands.h"
#include "bridge/sim/sim_messages.h"

#include <algorithm>
#include <array>

int LVFR_ZOOM = 0;
int A330_range = 0;
int A330_range_save = 0;

namespace {

// Events of this table, by catalogue id.
enum Event : int {
    HEADING_BUG_INC = 236,
    HEADING_BUG_DEC = 237,
    AP_SPD_VAR_INC = 234,
    AP_SPD_VAR_DEC = 235,
    AP_VS_VAR_INC = 243,
    AP_VS_VAR_DEC = 244,
    VSZERO = 250,
    VSHOLD = 249,
    AP_ATT_HOLD = 256,
    AP_MACH_VAR_INC = 258,
    AP_MACH_VAR_DEC = 259,
    TOGGLE_FLIGHT_DIRECTOR = 322,
    LS = 323,
    SHOWSPD = 343,
    SHOWHDG = 344,
    EVENT_SPDSETDEF = 422,
    EVENT_MACHSETDEF = 423,
    EVENT_FBW_EFIS_BAROMODE = 440,
    EVENT_FBW_EFIS_BAROSELECTOR = 441,
    KOHLSMAN_INC = 442,
    KOHLSMAN_DEC = 443,
    EVENT_FBW_EFIS_BARO_SET = 444,
    EVENT_STOCK_EFIS_CSTR = 467,
    EVENT_STOCK_EFIS_WPT = 468,
    EVENT_STOCK_EFIS_ARPT = 469,
    EVENT_STOCK_EFIS_VORD = 470,
    EVENT_STOCK_EFIS_NDB = 471,
    EVENT_STOCK_EFIS_NDMODE = 472,
    EVENT_STOCK_EFIS_NDRANGE = 473,
    EVENT_STOCK_EFIS_NAVAID_1 = 474,
    EVENT_STOCK_EFIS_NAVAID_2 = 475,
    EVENT_STOCK_ECAM_NAVAID_1 = 525,
    EVENT_STOCK_ECAM_NAVAID_2 = 526,
    APINC100 = 253,
    APINC1000 = 254,
};

// Variable definitions the knobs write.
constexpr DWORD headingDefinition = 54;
constexpr DWORD altitudeDefinition = 57;
constexpr DWORD verticalSpeedDefinition = 61;

constexpr float altitudeMax = 49000, altitudeMin = 100;
constexpr float vsMax = 6000, vsMin = -6000;

// Every event this table sends passes through here; the cast hands the same 32 bits on as a signed
// number.
void event(int id, DWORD data = 0) {
    transmitClientEvent(id, static_cast<std::int32_t>(data));
}

// The keys that send one fixed event.
struct KeyEvent {
    int code;
    int event;
    DWORD data;
};
// A key needs both a row here and a range in stockCodes that leads to keyEvent. A code without a
// row falls through the search and sends nothing.
constexpr std::array<KeyEvent, 17> keyEvents{{
    {1, 239, 0},  // MANAGEDHDG
    {2, 238, 0},  // SELECTEDHDG
    {11, 246, 0}, // MANAGEDSPEED
    {12, 245, 0}, // SELECTEDSPEED
    {15, 248, 0}, // MANAGEDALT
    {16, 247, 0}, // SELECTEDALT
    {50, 242, 0}, // AP1
    {51, 241, 0}, // ap2
    {52, 252, 0}, // AUTO_THROTTLE_ARM
    {53, 240, 0}, // LOC: answered by the dispatch routine
    {55, 251, 0}, // APPR: answered by the dispatch routine
    {56, 255, 0}, // mach
    {57, 257, 0}, // trk
    {59, APINC100, 0},
    {60, APINC1000, 0},
    {62, TOGGLE_FLIGHT_DIRECTOR, 1},
    {63, LS, 0},
}};

void keyEvent(int code) {
    auto key = std::find_if(keyEvents.begin(), keyEvents.end(),
                            [code](const KeyEvent& k) { return k.code == code; });
    if (key != keyEvents.end()) event(key->event, key->data);
}

// Holds only for pairs that start on an odd code: 3 is up and 4 is down, as with 13/14, 17/18 and
// 21/22.
bool up(int code) {
    return code % 2 == 1;
} // the knob codes come as (+, -) pairs

// The window is asked to show the heading before the value moves. New firmware with the dash flag
// set writes the panel's own heading, so the turn direction no longer matters; otherwise each code
// is one step event.
void headingKnob(int code) {
    event(SHOWHDG);
    if (NEW_FIRMWARE == 1 && HDG_value_dash == 1)
        setSimVariable(headingDefinition, HDG_value);
    else
        event(up(code) ? HEADING_BUG_INC : HEADING_BUG_DEC);
}

void speedKnob(int code) {
    event(SHOWSPD);
    // The unit the aircraft reports picks the event family, so the same detent steps Mach or
    // knots. A value sent as event data must be whole, hence the truncation of SPD_value.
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
    // Older firmware sends only the direction, so the target is kept in STOCK_ALT_UPDATE and each
    // detent builds on the last. A step is 1000 only when the aircraft reports 1000. At 48500 a
    // step of 1000 up stops at 49000; at 350 a step of 1000 down stops at 100.
    const float step = ALTINC_STOCK == 1000 ? 1000.0f : 100.0f;
    STOCK_ALT_UPDATE = up(code) ? std::min(STOCK_ALT_UPDATE + step, altitudeMax)
                                : std::max(STOCK_ALT_UPDATE - step, altitudeMin);
    setSimVariable(altitudeDefinition, STOCK_ALT_UPDATE);
}

// Pushing or pulling the V/S knob shows the new target at once.
void vsPushPull(int code) {
    // V/S and FPA are both marked, so the push or pull counts whichever of the two modes is on.
    VS_send = 1;
    old_output[out::vs] = 999;
    old_output[out::fpa] = 999;
    event(code == 19 ? VSZERO : VSHOLD);
}

void vsKnob(int code) {
    event(VSHOLD);
    if (NEW_FIRMWARE == 1) {
        // The conversion rounds to whole hundreds of ft/min: 2500 (2.5 degrees) gives 15, so 1500
        // ft/min, and 2340 gives 14.04, so 1400. It mirrors flightPathFromVs, which turns 1500
        // ft/min back into 2500; change the two together.
        if (VS_value_dash == 1) {
            // In TRK/FPA mode the knob gives degrees x1000; the aircraft takes ft/min.
            const float vs = output[out::trk] == 0
                                 ? VS_value
                                 : static_cast<float>(roundToInt(VS_value / 10000.0 * 60.0) * 100);
            setSimVariable(verticalSpeedDefinition, vs);
        } else {
            event(up(code) ? AP_VS_VAR_INC : AP_VS_VAR_DEC);
        }
        return;
    }
    // The running target moves 100 ft/min a detent and stops at 6000 either way.
    STOCK_VS_UPDATE = up(code) ? std::min(STOCK_VS_UPDATE + 100.0f, vsMax)
                               : std::max(STOCK_VS_UPDATE - 100.0f, vsMin);
    setSimVariable(verticalSpeedDefinition, STOCK_VS_UPDATE);
}

// The key does what EXPEDSTATUS assigns to it: 1 sends the same event and data as key 62, 2 the
// same event as key 63. expedLamp in the mapping step uses the same numbering.
void expedKey(int) {
    switch (EXPEDSTATUS.load()) {
    case 0:
        event(AP_ATT_HOLD);
        break;
    case 1:
        event(TOGGLE_FLIGHT_DIRECTOR, 1);
        break;
    case 2:
        event(LS);
        break;
    default:
        break; // 3: take-off configuration, nothing on this aircraft
    }
}

// The five map filters: one at most is on.  In the order the events go out.
struct MapFilter {
    int code;
    int event;
    // The state the aircraft last reported for this filter, stored by the dispatch routine.
    const int* readBack;
};
const std::array<MapFilter, 5> mapFilters{{
    {64, EVENT_STOCK_EFIS_CSTR, &STOCK_EFIS_CSTR},
    {66, EVENT_STOCK_EFIS_VORD, &STOCK_EFIS_VORD},
    {65, EVENT_STOCK_EFIS_WPT, &STOCK_EFIS_WPT},
    {67, EVENT_STOCK_EFIS_NDB, &STOCK_EFIS_NDB},
    {68, EVENT_STOCK_EFIS_ARPT, &STOCK_EFIS_ARPT},
}};

// The code must have a row in mapFilters, because the search result is used directly; the range 64
// to 68 in stockCodes guarantees that.
void mapFilterKey(int code) {
    auto pressed = std::find_if(mapFilters.begin(), mapFilters.end(),
                                [code](const MapFilter& f) { return f.code == code; });
    // Pressing a filter that is already on clears all five. With VORD off, code 66 sends 0, 1, 0,
    // 0, 0 in table order; with VORD on, it sends five zeros. The state is read once, before the
    // first event goes out.
    const bool turnOff = *pressed->readBack == 1;
    for (const MapFilter& f : mapFilters) event(f.event, !turnOff && f.code == code ? 1 : 0);
}

void baroPull(int) {
    event(EVENT_FBW_EFIS_BAROMODE, 2);
}
void baroPush(int) {
    // Mode 0 goes to 1; any other reported mode, including the 2 that a pull selects, goes back to
    // 0.
    event(EVENT_FBW_EFIS_BAROMODE, STOCK_EFIS_BARO_STD == 0 ? 1 : 0);
}

// The LVFR A330 (its model without an A340 title) emulates the ND zoom on the range selector.
bool lvfrA330() {
    // LVFR_340 comes from the dispatch routine, which looks for "340" in the aircraft title.
    return LVFR_330 == 1 && LVFR_340 != 1;
}

// Indexed by selector position. While zoomed, the last three positions share value 3; unzoomed,
// positions 0 to 5 become 4 to 9. Position 4 is therefore 3 zoomed and 8 unzoomed.
constexpr std::array<int, 6> zoomRanges{0, 1, 2, 3, 3, 3};
constexpr int unzoomedRangeBase = 4;

// The position must be 0 to 5, as it indexes zoomRanges unchecked. Both callers get it by
// subtracting the first code of a six-code range.
int rangeFor(int position) {
    if (!lvfrA330()) return position;
    return LVFR_ZOOM == 1 ? zoomRanges[static_cast<std::size_t>(position)]
                          : position + unzoomedRangeBase;
}

void ndModeLeavingZoom(int code) {
    if (lvfrA330()) {
        // Leaving the zoom puts back the range that belongs to the selector's last position, then
        // selects the mode. Codes 71 and 72 give modes 0 and 1.
        if (LVFR_ZOOM == 1) event(EVENT_STOCK_EFIS_NDRANGE, static_cast<DWORD>(A330_range_save));
        LVFR_ZOOM = 0;
    }
    event(EVENT_STOCK_EFIS_NDMODE, static_cast<DWORD>(code - 71));
}

// Codes 73 to 75 give modes 2 to 4; the zoom flag is left as it is.
void ndMode(int code) {
    event(EVENT_STOCK_EFIS_NDMODE, static_cast<DWORD>(code - 71));
}

void ndModeZoom(int) {
    if (lvfrA330()) {
        LVFR_ZOOM = 1;
        // Zooming starts at range 0 wherever the selector stands; the next turn of the selector
        // goes through zoomRanges. Other aircraft have no emulated zoom and get mode 4.
        event(EVENT_STOCK_EFIS_NDRANGE, 0);
    } else {
        event(EVENT_STOCK_EFIS_NDMODE, 4);
    }
}

void ndRange(int code) {
    const int position = code - 80;
    const int r = rangeFor(position);
    // The unzoomed range is saved even during a zoom, so a turn made while zoomed is honoured on
    // leaving it: code 82 then sends 2 but saves 6.
    if (lvfrA330()) A330_range_save = position + unzoomedRangeBase;
    A330_range = r;
    event(EVENT_STOCK_EFIS_NDRANGE, static_cast<DWORD>(r));
}

// The NAVAID switches go to the side(s) the user drives: first officer's event first.
struct NavaidSwitch {
    // Codes that stand for position 0: firstCode for a switch the user moves, reportFirstCode for
    // the panel telling where the switch is.
    int firstCode;
    int reportFirstCode;
    int foEvent;
    int captainEvent;
    const int* foReadBack;
    const int* captainReadBack;
};
const std::array<NavaidSwitch, 2> navaids{{
    {77, 970, EVENT_STOCK_ECAM_NAVAID_1, EVENT_STOCK_EFIS_NAVAID_1, &STOCK_ECAM_NAVAID_1,
     &STOCK_EFIS_NAVAID_1},
    {86, 980, EVENT_STOCK_ECAM_NAVAID_2, EVENT_STOCK_EFIS_NAVAID_2, &STOCK_ECAM_NAVAID_2,
     &STOCK_EFIS_NAVAID_2},
}};

// Status 0 drives both sides, 1 the captain's only and 2 the first officer's only.
bool drivesFirstOfficer() {
    return efis_c_status.load() == 0 || efis_c_status.load() == 2;
}
bool drivesCaptain() {
    return efis_c_status.load() == 0 || efis_c_status.load() == 1;
}

// Moves the switch to `position`; a report only where the aircraft differs from the panel.
void navaid(const NavaidSwitch& n, int position, bool report) {
    // A user's move is sent unconditionally. A report such as 971 (position 1 of the first switch)
    // is sent to a side only if that side does not already read 1.
    if (drivesFirstOfficer() && (!report || *n.foReadBack != position))
        event(n.foEvent, static_cast<DWORD>(position));
    if (drivesCaptain() && (!report || *n.captainReadBack != position))
        event(n.captainEvent, static_cast<DWORD>(position));
}

void navaid1(int code) {
    navaid(navaids[0], code - navaids[0].firstCode, false);
}
void navaid2(int code) {
    navaid(navaids[1], code - navaids[1].firstCode, false);
}
void navaid1Report(int code) {
    navaid(navaids[0], code - navaids[0].reportFirstCode, true);
}
void navaid2Report(int code) {
    navaid(navaids[1], code - navaids[1].reportFirstCode, true);
}

void baroUnitReport(int code) {
    const int unit = code - 94; // 0 inHg, 1 hPa
    // The unit is stored as a float, but 0 and 1 are exact in it, so the comparison needs no
    // tolerance.
    if (STOCK_EFIS_BARO_HGHPA != static_cast<float>(unit))
        event(EVENT_FBW_EFIS_BAROSELECTOR, static_cast<DWORD>(unit));
}

// Code 98 means the panel is on 100, 99 on 1000. The aircraft is switched only if it reports the
// opposite step; any other reported step sends nothing.
void altStepReport(int code) {
    if (code == 98 && ALTINC_STOCK == 1000) event(APINC100);
    if (code == 99 && ALTINC_STOCK == 100) event(APINC1000);
}

// Knob values above 2000 are inHg x100; the aircraft takes hPa x16.
DWORD baroSetting(float value) {
    // 2992 becomes 29.92 inHg, about 1013.21 hPa, and is sent as 16211; 1013 is taken as hPa and
    // sent as 16208. Exactly 2000 still counts as hPa.
    const double hpa = value > 2000 ? value / 100.0 * 33.86389 : value;
    return static_cast<DWORD>(toInt32Truncated(hpa * 16.0));
}

void baroKnob(int code) {
    // In mode 2 the knob is ignored, so turning it cannot alter the setting behind that mode.
    if (STOCK_EFIS_BARO_STD == 2) return;
    if (NEW_FIRMWARE == 1 && BARO_value_dash == 1)
        event(EVENT_FBW_EFIS_BARO_SET, baroSetting(baro_value));
    else
        event(code == 101 ? KOHLSMAN_INC : KOHLSMAN_DEC);
}

// Uses the numbering of baroUnitReport, 103 for inHg and 104 for hPa, but sends without comparing,
// since the user asked for the change.
void baroUnitKey(int code) {
    event(EVENT_FBW_EFIS_BAROSELECTOR, static_cast<DWORD>(code - 103));
}

void ndModeReport(int code) {
    const int position = code - 950;
    // Codes 950 to 954 stand for modes 0 to 4; staying silent on a match avoids repeating a mode
    // the aircraft already has.
    if (STOCK_EFIS_NDMODE != position) event(EVENT_STOCK_EFIS_NDMODE, static_cast<DWORD>(position));
}

void ndRangeReport(int code) {
    const int r = rangeFor(code - 960);
    A330_range = r;
    // ndRange saves at least 4 on the LVFR A330, so after the user's first turn there a report no
    // longer sends a range and cannot override that choice.
    if (STOCK_EFIS_NDRANGE != r && A330_range_save == 0)
        event(EVENT_STOCK_EFIS_NDRANGE, static_cast<DWORD>(r));
}

// Handlers compute positions from the code without checking it, so these bounds are their
// preconditions. Widening 80 to 85, for example, would let rangeFor read past the end of
// zoomRanges.
constexpr CodeRange stockCodes[] = {
    {1, 2, keyEvent},
    {3, 4, headingKnob},
    {11, 12, keyEvent},
    {13, 14, speedKnob},
    {15, 16, keyEvent},
    {17, 18, altitudeKnob},
    {19, 20, vsPushPull},
    {21, 22, vsKnob},
    {50, 53, keyEvent},
    {54, 54, expedKey},
    {55, 57, keyEvent},
    {59, 60, keyEvent},
    {62, 63, keyEvent},
    {64, 68, mapFilterKey},
    {69, 69, baroPull},
    {70, 70, baroPush},
    {71, 72, ndModeLeavingZoom},
    {73, 75, ndMode},
    {76, 76, ndModeZoom},
    {77, 79, navaid1},
    {80, 85, ndRange},
    {86, 88, navaid2},
    {94, 95, baroUnitReport},
    {98, 99, altStepReport},
    {101, 102, baroKnob},
    {103, 104, baroUnitKey},
    {950, 954, ndModeReport},
    {960, 965, ndRangeReport},
    {970, 972, navaid1Report},
    {980, 982, navaid2Report},
};

constexpr ProfileLoop stockLoop{fullFrame, stockCodes, dispatchRoutinestock};

} // namespace

void loop_stock() {
    loop_common(stockLoop);
}
