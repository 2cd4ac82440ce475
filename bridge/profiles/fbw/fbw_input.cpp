// The FlyByWire loop steps: the profile frame around each variant's code table, pumping the
// variant's dispatch routine.  The classic table is the whole family's; the new variant's table
// is its own rows looked up before the classic ones, so what the variants share exists once.
// The shared knob rows read the variant's mode read-backs through their row's data.
#include "bridge/profiles/fbw/fbw.h"

#include "bridge/display/display_sender.h"
#include "bridge/options/options.h"
#include "bridge/panel/panel_input.h"
#include "bridge/profiles/fbw/fbw_aircraft.h"
#include "bridge/profiles/kit/frame.h"
#include "bridge/profiles/kit/handlers.h"
#include "bridge/profiles/kit/sides.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/identification.h"
#include "bridge/sim/sim_commands.h"
#include "bridge/sim/sim_messages.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

namespace cat = sky::catalogue;

// ---- events --------------------------------------------------------------------------------

constexpr int AP_SPD_VAR_INC = cat::eventId(203, "AP_SPD_VAR_INC");
constexpr int AP_SPD_VAR_DEC = cat::eventId(204, "AP_SPD_VAR_DEC");
constexpr int FCU_HDG_INC = cat::eventId(205, "A32NX.FCU_HDG_INC");
constexpr int HEADING_BUG_DEC = cat::eventId(206, "HEADING_BUG_DEC");
constexpr int SELECTEDHDG = cat::eventId(207, "SELECTEDHDG");
constexpr int MANAGEDHDG = cat::eventId(208, "MANAGEDHDG");
constexpr int LOC = cat::eventId(209, "LOC");
constexpr int AP2 = cat::eventId(210, "ap2");
constexpr int AP1 = cat::eventId(211, "AP1");
constexpr int AP_VS_VAR_INC = cat::eventId(212, "AP_VS_VAR_INC");
constexpr int AP_VS_VAR_DEC = cat::eventId(213, "AP_VS_VAR_DEC");
constexpr int SELECTEDSPEED = cat::eventId(214, "SELECTEDSPEED");
constexpr int MANAGEDSPEED = cat::eventId(215, "MANAGEDSPEED");
constexpr int SELECTEDALT = cat::eventId(216, "SELECTEDALT");
constexpr int MANAGEDALT = cat::eventId(217, "MANAGEDALT");
constexpr int VSHOLD = cat::eventId(218, "VSHOLD");
constexpr int VSZERO = cat::eventId(219, "VSZERO");
constexpr int APPROACH = cat::eventId(220, "APPROACH");
constexpr int AUTO_THROTTLE_ARM = cat::eventId(221, "AUTO_THROTTLE_ARM");
constexpr int APINC100 = cat::eventId(222, "apinc100");
constexpr int SPDMACH = cat::eventId(223, "SPDMACH");
constexpr int EXPED = cat::eventId(224, "EXPED");
constexpr int TRK = cat::eventId(225, "trk");
constexpr int METRIC = cat::eventId(275, "metric");
constexpr int APINC1000 = cat::eventId(276, "apinc1000");
constexpr int TOGGLE_FLIGHT_DIRECTOR = cat::eventId(322, "TOGGLE_FLIGHT_DIRECTOR");
constexpr int LS1 = cat::eventId(326, "Korventhal-lvar_access.LS1");
constexpr int LS2 = cat::eventId(327, "Korventhal-lvar_access.LS2");
constexpr int SPD_SET = cat::eventId(338, "SPDDEC"); // absolute speed or Mach x100
constexpr int HDG_SET = cat::eventId(339, "HDGDEC"); // absolute heading
constexpr int VS_SET = cat::eventId(340, "VSDEC");   // absolute V/S or FPA
constexpr int BAROMODE = cat::eventId(440, "EVENT_FBW_EFIS_BAROMODE");
constexpr int BAROSELECTOR = cat::eventId(441, "EVENT_FBW_EFIS_BAROSELECTOR");
constexpr int KOHLSMAN_INC = cat::eventId(442, "KOHLSMAN_INC");
constexpr int KOHLSMAN_DEC = cat::eventId(443, "KOHLSMAN_DEC");
constexpr int BARO_SET = cat::eventId(444, "EVENT_FBW_EFIS_BARO_SET");
constexpr int ND_SELECTOR = cat::eventId(501, "FBW_ND");
constexpr int TOCONF = cat::eventId(620, "EVENT_FBW_toconf");
constexpr int VV1 = cat::eventId(626, "EVENT_FBW_VV1");
constexpr int VV2 = cat::eventId(627, "EVENT_FBW_VV2");
constexpr int FCU_ALT_SET = cat::eventId(727, "EVENT_FBW_FCU_ALT_SET");
constexpr int FCU_ALT_INC_SET = cat::eventId(728, "EVENT_FBW_FCU_ALT_INC_SET");
constexpr int NEW_METRIC = cat::eventId(857, "EVENT_FBW_NEW_METRIC");

// Side pairs: the first officer's event, the captain's.
constexpr SideEvents CHRONO{cat::eventId(529, "EVENT_FBW_ECAM_CHRONO"),
                            cat::eventId(492, "EVENT_FBW_EFIS_CHRONO")};
constexpr SideEvents NDFILTER{cat::eventId(530, "EVENT_FBW_ECAM_NDFILTER"),
                              cat::eventId(435, "EVENT_FBW_EFIS_NDFILTER")};
constexpr SideEvents NDMODE{cat::eventId(531, "EVENT_FBW_ECAM_NDMODE"),
                            cat::eventId(436, "EVENT_FBW_EFIS_NDMODE")};
constexpr SideEvents NDRANGE{cat::eventId(532, "EVENT_FBW_ECAM_NDRANGE"),
                             cat::eventId(437, "EVENT_FBW_EFIS_NDRANGE")};
constexpr SideEvents NAVAID_1{cat::eventId(533, "EVENT_FBW_ECAM_NAVAID_1"),
                              cat::eventId(438, "EVENT_FBW_EFIS_NAVAID_1")};
constexpr SideEvents NAVAID_2{cat::eventId(534, "EVENT_FBW_ECAM_NAVAID_2"),
                              cat::eventId(439, "EVENT_FBW_EFIS_NAVAID_2")};
constexpr SideEvents LS{LS2, LS1};
constexpr SideEvents LS_380{cat::eventId(640, "EVENT_FBW_380_LS_FO"),
                            cat::eventId(636, "EVENT_FBW_380_LS_CAPT")};
constexpr SideEvents CSTR_380{cat::eventId(641, "EVENT_FBW_380_CSTR_FO"),
                              cat::eventId(637, "EVENT_FBW_380_CSTR_CAPT")};
constexpr SideEvents ARPT_380{cat::eventId(642, "EVENT_FBW_380_ARPT_FO"),
                              cat::eventId(638, "EVENT_FBW_380_ARPT_CAPT")};
constexpr SideEvents NDFILTER_380{cat::eventId(643, "EVENT_FBW_380_NDFILTER_FO"),
                                  cat::eventId(639, "EVENT_FBW_380_NDFILTER_CAPT")};
constexpr SideEvents ZOOM_380{cat::eventId(651, "EVENT_FBW_380_ZOOM_OANS_R"),
                              cat::eventId(650, "EVENT_FBW_380_ZOOM_OANS_L")};
// The new interface's per-side set events.
constexpr SideEvents FD_SET{cat::eventId(706, "EVENT_FBW_EFIS_R_FD_SET"),
                            cat::eventId(705, "EVENT_FBW_EFIS_L_FD_SET")};
constexpr SideEvents LS_SET{cat::eventId(708, "EVENT_FBW_EFIS_R_LS_SET"),
                            cat::eventId(707, "EVENT_FBW_EFIS_L_LS_SET")};
constexpr SideEvents CSTR_SET{cat::eventId(710, "EVENT_FBW_EFIS_R_CSTR_SET"),
                              cat::eventId(709, "EVENT_FBW_EFIS_L_CSTR_SET")};
constexpr SideEvents WPT_SET{cat::eventId(712, "EVENT_FBW_EFIS_R_WPT_SET"),
                             cat::eventId(711, "EVENT_FBW_EFIS_L_WPT_SET")};
constexpr SideEvents VORD_SET{cat::eventId(714, "EVENT_FBW_EFIS_R_VORD_SET"),
                              cat::eventId(713, "EVENT_FBW_EFIS_L_VORD_SET")};
constexpr SideEvents NDB_SET{cat::eventId(716, "EVENT_FBW_EFIS_R_NDB_SET"),
                             cat::eventId(715, "EVENT_FBW_EFIS_L_NDB_SET")};
constexpr SideEvents ARPT_SET{cat::eventId(718, "EVENT_FBW_EFIS_R_ARPT_SET"),
                              cat::eventId(717, "EVENT_FBW_EFIS_L_ARPT_SET")};
constexpr SideEvents BARO_PULL{cat::eventId(738, "EVENT_FBW_EFIS_R_BARO_PULL"),
                               cat::eventId(736, "EVENT_FBW_EFIS_L_BARO_PULL")};
constexpr SideEvents BARO_PUSH{cat::eventId(739, "EVENT_FBW_EFIS_R_BARO_PUSH"),
                               cat::eventId(737, "EVENT_FBW_EFIS_L_BARO_PUSH")};
constexpr SideEvents BARO_SIDE_SET{cat::eventId(702, "EVENT_FBW_EFIS_R_BARO_SET"),
                                   cat::eventId(701, "EVENT_FBW_EFIS_L_BARO_SET")};
constexpr SideEvents HGHPA_SET{cat::eventId(704, "EVENT_FBW_EFIS_R_HGHPA_SET"),
                               cat::eventId(703, "EVENT_FBW_EFIS_L_HGHPA_SET")};
constexpr SideEvents NDMODE_SET{cat::eventId(720, "EVENT_FBW_EFIS_R_NDMODE_SET"),
                                cat::eventId(719, "EVENT_FBW_EFIS_L_NDMODE_SET")};
constexpr SideEvents RANGE_SET{cat::eventId(722, "EVENT_FBW_EFIS_R_RANGE_SET"),
                               cat::eventId(721, "EVENT_FBW_EFIS_L_RANGE_SET")};
constexpr SideEvents NAVAID1_SET{cat::eventId(724, "EVENT_FBW_EFIS_R_NAVAID1_SET"),
                                 cat::eventId(723, "EVENT_FBW_EFIS_L_NAVAID1_SET")};
constexpr SideEvents NAVAID2_SET{cat::eventId(726, "EVENT_FBW_EFIS_R_NAVAID2_SET"),
                                 cat::eventId(725, "EVENT_FBW_EFIS_L_NAVAID2_SET")};

// ---- the side rules ------------------------------------------------------------------------

// Classic: the first officer's event first (the captain's for a few reports); a side setting
// outside 0 to 2 acts as both sides.
constexpr SideRule classicSides{SideOrder::FirstOfficerFirst, OutOfRange::Both};
constexpr SideRule classicCaptainFirst{SideOrder::CaptainFirst, OutOfRange::Both};
// New: the captain's first for the FD, LS and filter keys; outside 0 to 2 only the chrono,
// those keys and the first two ND mode positions go to both sides, everything else to neither.
constexpr SideRule newSides{SideOrder::FirstOfficerFirst, OutOfRange::Neither};
constexpr SideRule newKeys{SideOrder::CaptainFirst, OutOfRange::Both};
constexpr SideRule newBothWhenUnset{SideOrder::FirstOfficerFirst, OutOfRange::Both};

void event(int id, std::int32_t data = 0) {
    transmitClientEvent(id, data);
}

bool up(int code) {
    return code % 2 == 1; // the knob codes come as (up, down) pairs
}

bool a380() {
    return FBW_380 == 1;
}

float held(float value, float low, float high) {
    return std::clamp(value, low, high);
}

// ---- the FCU knobs -------------------------------------------------------------------------

// Where a variant reads the modes its knobs work in, and its own speed rule.
struct KnobModes {
    const int* machMode;     // non-zero: the speed knob sets Mach
    const int* trackMode;    // non-zero: the V/S knob sets the FPA
    bool headwindMachEvents; // the Headwind in Mach mode takes only the simulator's steps
};
constexpr KnobModes classicModes{&ISINMACH_FBW, &TRK_FBW, false};
constexpr KnobModes newModes{&FBW_FCU_SPD_MACH, &FBW_FCU_HDG_TRK, true};

constexpr float speedMin = 100, speedMax = 399;
constexpr float machMin = 10, machMax = 99;
constexpr float vsMin = -6000, vsMax = 6000, vsStep = 100;
constexpr float fpaMin = -99, fpaMax = 99; // tenths of a degree
constexpr float altitudeMin = 100, altitudeMax = 49000;
constexpr float headingTurn = 360;

void headingKnob(int code) {
    const int step = up(code) ? FCU_HDG_INC : HEADING_BUG_DEC;
    if (NEW_FIRMWARE == 1) {
        if (HDG_value_dash == 1)
            event(HDG_SET, toInt32Truncated(HDG_value));
        else
            event(step);
    } else if (HDG_FBW == -1) {
        event(step); // no selected heading to step from
    } else {
        float h = FBW_HDG_UPDATE + (up(code) ? 1.0f : -1.0f);
        if (h >= headingTurn) h = 0;
        if (h < 0) h = headingTurn - 1;
        FBW_HDG_UPDATE = h;
        event(HDG_SET, toInt32Truncated(FBW_HDG_UPDATE));
    }
}

void speedKnob(const KnobModes& modes, const CodeRow&, int code) {
    const bool mach = *modes.machMode != 0;
    const int step = up(code) ? AP_SPD_VAR_INC : AP_SPD_VAR_DEC;
    if (modes.headwindMachEvents && HEADWIND == 1 && mach) {
        event(step);
    } else if (NEW_FIRMWARE == 1) {
        // A value is taken only while the panel shows a selection of its unit.
        if (SPD_value_dash != 1)
            event(step);
        else if (mach ? FBW_MACH_UPDATE < 100 : FBW_SPD_UPDATE >= 100)
            event(SPD_SET, toInt32Truncated(SPD_value));
    } else if (SPD_FBW == -1) {
        event(step); // no selected speed to step from
    } else if (mach) {
        FBW_MACH_UPDATE = held(FBW_MACH_UPDATE + (up(code) ? 1.0f : -1.0f), machMin, machMax);
        event(SPD_SET, toInt32Truncated(FBW_MACH_UPDATE));
    } else {
        FBW_SPD_UPDATE = held(FBW_SPD_UPDATE + (up(code) ? 1.0f : -1.0f), speedMin, speedMax);
        event(SPD_SET, toInt32Truncated(FBW_SPD_UPDATE));
    }
}

void vsKnob(const KnobModes& modes, const CodeRow&, int code) {
    const bool fpa = *modes.trackMode != 0;
    const int step = up(code) ? AP_VS_VAR_INC : AP_VS_VAR_DEC;
    if (NEW_FIRMWARE == 1) {
        if (VS_value_dash != 1)
            event(step);
        else // the FPA knob value is degrees x1000, the aircraft takes tenths
            event(VS_SET, toInt32Truncated(fpa ? VS_value / 100.0f : VS_value));
    } else if (fpa) {
        if (FPA_FBW == 0) {
            event(step); // no selected FPA to step from
            return;
        }
        FBW_FPA_UPDATE = held(FBW_FPA_UPDATE + (up(code) ? 1.0f : -1.0f), fpaMin, fpaMax);
        event(VS_SET, toInt32Truncated(FBW_FPA_UPDATE));
    } else {
        if (VS_FBW == 0) {
            event(step); // no selected V/S to step from
            return;
        }
        FBW_VS_UPDATE = held(FBW_VS_UPDATE + (up(code) ? vsStep : -vsStep), vsMin, vsMax);
        event(VS_SET, toInt32Truncated(FBW_VS_UPDATE));
    }
}

// One altitude step from `from`, held within the panel's limits.
float altitudeStep(float from, bool thousands, int code) {
    const float step = thousands ? 1000.0f : 100.0f;
    return held(from + (up(code) ? step : -step), altitudeMin, altitudeMax);
}

// Classic: the selected altitude is written; single steps go on from what the panel shows.
constexpr DWORD altitudeDefinition = 57;
void altitudeKnob(int code) {
    if (NEW_FIRMWARE == 1) {
        setSimVariable(altitudeDefinition, ALT_value);
        return;
    }
    STOCK_ALT_UPDATE = altitudeStep(STOCK_ALT_UPDATE, ALTINC_FBW == 1000, code);
    setSimVariable(altitudeDefinition, STOCK_ALT_UPDATE);
}

// New: the add-on's set event; single steps go on from the aircraft's selection.
void altitudeKnobNew(int code) {
    if (NEW_FIRMWARE == 1) {
        event(FCU_ALT_SET, toInt32Truncated(ALT_value));
        return;
    }
    STOCK_ALT_UPDATE = altitudeStep(FBW_FCU_ALT, FBW_FCU_ALT_INC == 1, code);
    event(FCU_ALT_SET, toInt32Truncated(STOCK_ALT_UPDATE));
}

// ---- FCU keys ------------------------------------------------------------------------------

// METRIC ALT: the A380's VV switches both follow the first one's toggled state.
void metricKey(int) {
    if (!a380()) {
        event(METRIC);
        return;
    }
    const std::int32_t data = FBW_VV1 == 1 ? 0 : 1;
    event(VV1, data);
    event(VV2, data);
}

// Both sides toggle when they agree, else only the captain's, so that they agree again.
void toggleTogether(int captain, int firstOfficer, SideEvents events) {
    if (captain == firstOfficer) event(events.firstOfficer);
    event(events.captain);
}

void toggleLssClassic() {
    if (a380()) {
        const std::int32_t data = FBW_A380_LS_CAPT == 1 ? 0 : 1;
        event(LS_380.firstOfficer, data);
        event(LS_380.captain, data);
    } else {
        toggleTogether(LS_FBW, LS2_FBW, LS);
    }
}
void toggleFdsNew() {
    toggleTogether(FBW_EFIS_L_FD, FBW_EFIS_R_FD, FD_SET);
}
void toggleLssNew() {
    toggleTogether(FBW_EFIS_L_LS, FBW_EFIS_R_LS, LS_SET);
}

constexpr ExpedKey classicExped{
    {{{EXPED}, {TOGGLE_FLIGHT_DIRECTOR}, {0, 0, toggleLssClassic}, {TOCONF, 1}}}};
constexpr ExpedKey newExped{{{{EXPED}, {0, 0, toggleFdsNew}, {0, 0, toggleLssNew}, {TOCONF, 1}}}};

// The altitude step switch's reports: the aircraft follows where it differs.
void altStepReport(int code) {
    if (code == 98 && ALTINC_FBW == 1000) event(APINC100);
    if (code == 99 && ALTINC_FBW == 100) event(APINC1000);
}
void altStepReportNew(int code) {
    if (code == 98 && FBW_FCU_ALT_INC == 1) event(FCU_ALT_INC_SET, 0);
    if (code == 99 && FBW_FCU_ALT_INC == 0) event(FCU_ALT_INC_SET, 1);
}

// ---- EFIS keys -----------------------------------------------------------------------------

// One EFIS key by aircraft kind: the A32NX, the Headwind and the other aircraft send `events`
// with the code of `filter` on their kind (0 without one); the A380 toggles its own setting
// `a380On` per side from that side's read-back, or sends as the others when it has none.
struct EfisKey {
    int code;
    SideEvents events;
    const FilterLamp* filter;
    SideEvents a380Events;
    SideReadBacks a380States;
    int a380On;
};
constexpr const FilterLamp* lampOf(efis::Slot slot) {
    for (const FilterLamp& f : filterLamps)
        if (f.lamp == slot) return &f;
    return nullptr;
}
constexpr SideReadBacks a380Filters{&FBW_A380_NDFILTER_FO, &FBW_A380_NDFILTER_CAPT};
constexpr std::array<EfisKey, 7> efisKeys{{
    {61, CHRONO, nullptr, CHRONO, {nullptr, nullptr}, 0},
    {63, LS, nullptr, LS_380, {&FBW_A380_LS_FO, &FBW_A380_LS_CAPT}, 1},
    {64, NDFILTER, lampOf(efis::cstr), CSTR_380, {&FBW_A380_CSTR_FO, &FBW_A380_CSTR_CAPT}, 1},
    {65, NDFILTER, lampOf(efis::wpt), NDFILTER_380, a380Filters, 1},
    {66, NDFILTER, lampOf(efis::vord), NDFILTER_380, a380Filters, 2},
    {67, NDFILTER, lampOf(efis::ndb), NDFILTER_380, a380Filters, 3},
    {68, NDFILTER, lampOf(efis::arpt), ARPT_380, {&FBW_A380_ARPT_FO, &FBW_A380_ARPT_CAPT}, 1},
}};

void efisKey(int code) {
    const auto key = std::find_if(efisKeys.begin(), efisKeys.end(),
                                  [code](const EfisKey& k) { return k.code == code; });
    if (key == efisKeys.end()) return;
    const FbwKind kind = fbwKind();
    if (kind != FbwKind::A380 || key->a380States.captain == nullptr) {
        sendToSides(key->events, key->filter != nullptr ? key->filter->codeOn(kind) : 0,
                    classicSides);
        return;
    }
    // With both sides the captain's state decides for both.
    const Sides sides = chosenSides(classicSides);
    const bool both = sides.size() == 2;
    for (Side s : sides) {
        const int state = *key->a380States.of(both ? Side::Captain : s);
        event(key->a380Events.of(s), state == key->a380On ? 0 : key->a380On);
    }
}

// ---- baro ----------------------------------------------------------------------------------

constexpr BaroScale newBaroScale{2000, 33.86924};

// Classic: the captain's EFIS only; the A380's STD codes are the other way round.
void baroPull(int) {
    event(BAROMODE, a380() ? 1 : 2);
}
void baroPush(int) {
    event(BAROMODE, a380() ? 2 : 1);
}
void baroKnob(int code) {
    if (EFIS_BAROMODE_FBW == 2) return; // STD shows no setting to change
    if (BARO_value_dash == 1)
        event(BARO_SET, baroSixteenths(baro_value, standardBaroScale));
    else
        event(code == 101 ? KOHLSMAN_INC : KOHLSMAN_DEC);
}
void baroUnitReport(int code) {
    const int unit = code - 94; // 0 inHg, 1 hPa
    if (EFIS_BAROSELECTOR_FBW != unit) event(BAROSELECTOR, unit);
}

// New: per side; a side in STD (mode neither 1 nor 2) takes no setting.
constexpr SideReadBacks baroModes{&FBW_EFIS_R_BAROMODE, &FBW_EFIS_L_BAROMODE};
constexpr SideReadBacks baroUnits{&FBW_EFIS_R_HGHPA, &FBW_EFIS_L_HGHPA};
void baroKnobNew(int code) {
    for (Side s : chosenSides(newSides)) {
        const int mode = *baroModes.of(s);
        if (mode != 1 && mode != 2) continue;
        if (BARO_value_dash == 1)
            event(BARO_SIDE_SET.of(s), baroSixteenths(baro_value, newBaroScale));
        else
            event(code == 101 ? KOHLSMAN_INC : KOHLSMAN_DEC);
    }
}
// The unit switch's report: the set event says 1 inHg, 0 hPa; the read-back 2 inHg, 1 hPa.
void baroUnitReportNew(int code) {
    const bool inHg = code == 94;
    for (Side s : chosenSides(newSides))
        if (*baroUnits.of(s) != (inHg ? 2 : 1)) event(HGHPA_SET.of(s), inHg ? 1 : 0);
}
constexpr std::array<std::int32_t, 2> unitSetData{1, 0}; // inHg, hPa

// ---- ND mode and range, with the A380 zoom -------------------------------------------------

// The A380 zoom level on the chosen sides: each ND range to 0, then each zoom level.
void showZoomLevel() {
    for (Side s : chosenSides(classicSides)) event(NDRANGE.of(s), 0);
    for (Side s : chosenSides(classicCaptainFirst)) event(ZOOM_380.of(s), FBW_OANS);
}

// Leaving a zoom engaged on the A380: each chosen side back to zoom level 4 and its range.
constexpr std::int32_t zoomLevelOut = 4;
void leaveZoom(SideRule rule) {
    if (FBW_ZOOM == 1) {
        for (Side s : chosenSides(rule)) {
            event(ZOOM_380.of(s), zoomLevelOut);
            event(NDRANGE.of(s), FBW_RANGE);
        }
    }
    FBW_ZOOM = 0;
}

void afterNdMode() {
    if (alternateSelector()) event(ND_SELECTOR, 1);
}

void ndMode(int code) {
    if (code <= 72) leaveZoom(classicSides);
    sendToSides(NDMODE, code - 71, classicSides);
    afterNdMode();
}

// The sixth position: the A380's zoom; elsewhere the ND selector on the alternate option, else
// the last mode.
constexpr std::int32_t lastNdMode = 4;
void ndModeSixth(int) {
    if (a380()) {
        FBW_ZOOM = 1;
        showZoomLevel();
    } else if (alternateSelector()) {
        event(ND_SELECTOR, drivenNdSelector());
    } else {
        sendToSides(NDMODE, lastNdMode, classicSides);
    }
}

// The A380 range knob picks zoom levels 0 to 4 while zoomed, and ranges 1 to 6 otherwise.
constexpr std::array<int, 6> zoomLevels{0, 1, 2, 3, 4, 4};
void ndRange(int code) {
    const int p = code - 80;
    if (!a380()) {
        sendToSides(NDRANGE, p, classicSides);
        return;
    }
    FBW_OANS = zoomLevels[static_cast<std::size_t>(p)];
    FBW_RANGE = p + 1;
    if (FBW_ZOOM == 1)
        showZoomLevel();
    else
        sendToSides(NDRANGE, p + 1, classicSides);
}

void ndModeNew(int code) {
    if (code <= 72) leaveZoom(newBothWhenUnset);
    sendToSides(NDMODE_SET, code - 71, code <= 72 ? newBothWhenUnset : newSides);
    afterNdMode();
}

void ndModeSixthNew(int) {
    if (alternateSelector())
        event(ND_SELECTOR, drivenNdSelector());
    else
        sendToSides(NDMODE_SET, HEADWIND == 1 ? 5 : 4, newSides);
}

// ---- NAVAID switches -----------------------------------------------------------------------

// A NAVAID switch's positions 0 to 2; the A380 has no middle position.
struct Navaid {
    SideEvents events;
    SideReadBacks readBacks;
    SideRule reportOrder; // for its report of the middle position
};
constexpr Navaid navaid1{NAVAID_1, {&FBW_ECAM_NAVAID_1, &EFIS_NAVAID_1_FBW}, classicSides};
constexpr Navaid navaid2{NAVAID_2, {&FBW_ECAM_NAVAID_2, &EFIS_NAVAID_2_FBW}, classicCaptainFirst};

bool a380Middle(const CodeRow& row, int code) {
    return a380() && row.position(code) == 1;
}
void navaidSwitch(const Navaid& n, const CodeRow& row, int code) {
    if (a380Middle(row, code)) return;
    sendToSides(n.events, row.position(code), classicSides);
}
void navaidReport(const Navaid& n, const CodeRow& row, int code) {
    if (a380Middle(row, code)) return;
    const int v = row.position(code);
    reportToSides(n.events, n.readBacks, v, v == 1 ? n.reportOrder : classicSides,
                  ReportRule::EachSide);
}

// ---- reports -------------------------------------------------------------------------------

constexpr SideReadBacks ndModes{&FBW_ECAM_NDMODE, &EFIS_NDMODE_FBW};
constexpr SideReadBacks ndRanges{&FBW_ECAM_NDRANGE, &EFIS_NDRANGE_FBW};

// The ND mode reports; the outer two go to the captain's side first.
void ndModeReport(int code) {
    const int v = code - 950;
    const bool outer = code == 950 || code == 954;
    reportToSides(NDMODE, ndModes, v, outer ? classicCaptainFirst : classicSides,
                  ReportRule::EachSide);
}

// The ND selector where the add-on's differs from the driven side's.
void ndSelectorReport() {
    if (FBW_ND != drivenNdSelector()) event(ND_SELECTOR, drivenNdSelector());
}

// Position 6 on the alternate option: the ND selector, then the ND mode to its last position.
void ndModeSixthReport(int) {
    if (a380() || !alternateSelector()) return;
    ndSelectorReport();
    reportToSides(NDMODE, ndModes, lastNdMode, classicCaptainFirst, ReportRule::EachSide);
}
void ndModeSixthReportNew(int) {
    if (alternateSelector()) ndSelectorReport();
}

// The A380 counts its ranges from 1 and keeps the range to restore; it reports nothing in zoom.
void ndRangeReport(int code) {
    if (!a380()) {
        reportToSides(NDRANGE, ndRanges, code - 960, classicSides, ReportRule::EachSide);
        return;
    }
    FBW_RANGE = code - 959;
    if (FBW_ZOOM != 1)
        reportToSides(NDRANGE, ndRanges, FBW_RANGE, classicSides, ReportRule::EachSide);
}

// ---- the tables ----------------------------------------------------------------------------

constexpr CodeRow classicCodes[] = {
    fixedKey(1, MANAGEDHDG),
    fixedKey(2, SELECTEDHDG),
    onCodes<headingKnob>(3, 4),
    fixedKey(11, MANAGEDSPEED),
    fixedKey(12, SELECTEDSPEED),
    rowWith<KnobModes, speedKnob>(13, 14, classicModes),
    fixedKey(15, MANAGEDALT),
    fixedKey(16, SELECTEDALT),
    onCodes<altitudeKnob>(17, 18),
    vsPushPull(19, VSZERO),
    vsPushPull(20, VSHOLD),
    rowWith<KnobModes, vsKnob>(21, 22, classicModes),
    fixedKey(50, AP1),
    fixedKey(51, AP2),
    fixedKey(52, AUTO_THROTTLE_ARM),
    fixedKey(53, LOC),
    expedKey(54, classicExped),
    fixedKey(55, APPROACH),
    fixedKey(56, SPDMACH),
    fixedKey(57, TRK),
    onCodes<metricKey>(58, 58),
    fixedKey(59, APINC100),
    fixedKey(60, APINC1000),
    onCodes<efisKey>(61, 61),
    fixedKey(62, TOGGLE_FLIGHT_DIRECTOR),
    onCodes<efisKey>(63, 68),
    onCodes<baroPull>(69, 69),
    onCodes<baroPush>(70, 70),
    onCodes<ndMode>(71, 75),
    onCodes<ndModeSixth>(76, 76),
    rowWith<Navaid, navaidSwitch>(77, 79, navaid1),
    onCodes<ndRange>(80, 85),
    rowWith<Navaid, navaidSwitch>(86, 88, navaid2),
    onCodes<baroUnitReport>(94, 95),
    onCodes<altStepReport>(98, 99),
    onCodes<baroKnob>(101, 102),
    fixedKey(103, BAROSELECTOR, 0),
    fixedKey(104, BAROSELECTOR, 1),
    onCodes<ndModeReport>(950, 954),
    onCodes<ndModeSixthReport>(955, 955),
    onCodes<ndRangeReport>(960, 965),
    rowWith<Navaid, navaidReport>(970, 972, navaid1),
    rowWith<Navaid, navaidReport>(980, 982, navaid2),
};
static_assert(rowsApart(classicCodes));

constexpr SideControl fdPair{FD_SET, newKeys};
constexpr SideControl lsPair{LS_SET, newKeys};
constexpr SideControl cstrKey{CSTR_SET, newKeys};
constexpr SideControl wptKey{WPT_SET, newKeys};
constexpr SideControl vordKey{VORD_SET, newKeys};
constexpr SideControl ndbKey{NDB_SET, newKeys};
constexpr SideControl arptKey{ARPT_SET, newKeys};
constexpr SideControl baroPullNew{BARO_PULL, newSides};
constexpr SideControl baroPushNew{BARO_PUSH, newSides};
constexpr SideControl baroUnitNew{HGHPA_SET, newSides, unitSetData};
constexpr SideControl navaid1New{NAVAID1_SET, newSides};
constexpr SideControl rangeNew{RANGE_SET, newSides};
constexpr SideControl navaid2New{NAVAID2_SET, newSides};
constexpr SideReport ndModeReportNew{
    NDMODE_SET, {&FBW_EFIS_R_NDMODE, &FBW_EFIS_L_NDMODE}, newSides};
constexpr SideReport rangeReportNew{
    RANGE_SET, {&FBW_EFIS_R_NDRANGE, &FBW_EFIS_L_NDRANGE}, newSides};
constexpr SideReport navaid1ReportNew{
    NAVAID1_SET, {&FBW_EFIS_R_NAVAID1, &FBW_EFIS_L_NAVAID1}, newSides};
constexpr SideReport navaid2ReportNew{
    NAVAID2_SET, {&FBW_EFIS_R_NAVAID2, &FBW_EFIS_L_NAVAID2}, newSides};

// The new variant's own rows; every other code is the classic table's.
constexpr CodeRow newOwnCodes[] = {
    rowWith<KnobModes, speedKnob>(13, 14, newModes),
    onCodes<altitudeKnobNew>(17, 18),
    rowWith<KnobModes, vsKnob>(21, 22, newModes),
    expedKey(54, newExped),
    fixedKey(58, NEW_METRIC),
    fixedKey(59, FCU_ALT_INC_SET, 0),
    fixedKey(60, FCU_ALT_INC_SET, 1),
    sideControl(62, 62, fdPair),
    sideControl(63, 63, lsPair),
    sideControl(64, 64, cstrKey),
    sideControl(65, 65, wptKey),
    sideControl(66, 66, vordKey),
    sideControl(67, 67, ndbKey),
    sideControl(68, 68, arptKey),
    sideControl(69, 69, baroPullNew),
    sideControl(70, 70, baroPushNew),
    onCodes<ndModeNew>(71, 75),
    onCodes<ndModeSixthNew>(76, 76),
    sideControl(77, 79, navaid1New),
    sideControl(80, 85, rangeNew),
    sideControl(86, 88, navaid2New),
    onCodes<baroUnitReportNew>(94, 95),
    onCodes<altStepReportNew>(98, 99),
    onCodes<baroKnobNew>(101, 102),
    sideControl(103, 104, baroUnitNew),
    sideReport(950, 954, ndModeReportNew),
    onCodes<ndModeSixthReportNew>(955, 955),
    sideReport(960, 965, rangeReportNew),
    sideReport(970, 972, navaid1ReportNew),
    sideReport(980, 982, navaid2ReportNew),
};
static_assert(rowsApart(newOwnCodes));

// A table whose first rows override the later ones (the frame takes the first row that holds a
// code).
template <std::size_t A, std::size_t B>
constexpr std::array<CodeRow, A + B> overriding(const CodeRow (&own)[A], const CodeRow (&base)[B]) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<CodeRow, A + B>{(I < A ? own[I] : base[I - A])...};
    }
    (std::make_index_sequence<A + B>{});
}
constexpr auto newCodes = overriding(newOwnCodes, classicCodes);

constexpr ProfileLoop classicLoop{fullFrame, classicCodes, dispatchRoutinefbw};
constexpr ProfileLoop newLoop{fullFrame, newCodes, dispatchRoutinefbw_new};

} // namespace

void loop_fbw() {
    loop_common(classicLoop);
}

void loop_fbw_new() {
    loop_common(newLoop);
}
