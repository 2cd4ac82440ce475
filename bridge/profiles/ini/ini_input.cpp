// The iniBuilds loop step: the profile frame around the iniBuilds code table.  The FCU keys
// send the add-on's iniBuilds events; the four knobs send absolute values wherever they can:
// the panel's own value on firmware that reports one, else the window's value predicted from
// the display sender's knob cache, which each step advances so that steps faster than the
// aircraft's echo build on each other.  The EFIS and ND handlers are in ini_efis_input.cpp.
#include "bridge/display/display_sender.h"
#include "bridge/panel/panel_input.h"
#include "bridge/profiles/ini/ini.h"
#include "bridge/profiles/ini/ini_events.h"
#include "bridge/profiles/kit/frame.h"
#include "bridge/profiles/kit/handlers.h"
#include "bridge/profiles/kit/rounding.h"
#include "bridge/sim/identification.h"
#include "bridge/sim/sim_commands.h"
#include "bridge/sim/sim_messages.h"

#include <array>
#include <cstdint>

namespace {

using namespace ini::ev;

// Event data from a float: truncated toward zero, held within 32 bits.
void sendValue(int event, float value) {
    transmitClientEvent(event, toInt32Truncated(value));
}

// A knob step: +1 turning up, -1 down.
int direction(int code, int upCode) {
    return code == upCode ? 1 : -1;
}

// ---- the EXPED key ----------------------------------------------------------------------

void expedAsExped() {
    if (ini::isA350() || INI_BEL == 1 || INI_RR == 1)
        transmitClientEvent(BEL_ALT, 1);
    else
        transmitClientEvent(EXPEDTOGGLE, 0);
}

void expedAsFlightDirectors() {
    if (ini::isA350())
        transmitClientEvent(FDON, A320v2_FD1 == 1 ? 0 : 1);
    else
        transmitClientEvent(A320v2_FD1 == 1 ? FD1OFF : FD1ON, 0);
}

void expedAsLandingSystem() {
    transmitClientEvent(A320v2_LS1 == 1 ? LS1OFF : LS1ON, 0);
}

constexpr ExpedKey exped{{{{0, 0, expedAsExped},
                           {0, 0, expedAsFlightDirectors},
                           {0, 0, expedAsLandingSystem},
                           {TOCONF}}}};

// ---- the ALT step switch ------------------------------------------------------------------

// Its positions and their reports toggle the step only where the aircraft differs.
void altStep(int code) {
    const bool thousands = code == 60 || code == 99;
    if (A320v2_ALTINC == (thousands ? 0 : 1)) transmitClientEvent(ALTINCTOGGLE, 0);
}

// ---- the knobs ----------------------------------------------------------------------------

// The heading (track in TRK mode) knob.  A predicted heading wraps round: up from 359 gives
// 360 and then 1, down from 1 gives 0 and then 359.
void headingKnob(int code) {
    const int step = direction(code, 3);
    const bool trk = A320v2_HDGTRK == 1;
    const int setEvent = trk ? setTRK : setHDG;
    if (NEW_FIRMWARE == 1 && HDG_value_dash == 1) {
        sendValue(setEvent, HDG_value);
        return;
    }
    if ((trk ? A320v2_INITTRK : A320v2_INITHDG) != 1) {
        transmitClientEvent(step > 0 ? HDGINC : HDGDEC, 0);
        return;
    }
    float& cache = trk ? A320v2_TRK_set : A320v2_HDG_set;
    cache += static_cast<float>(step);
    if (step > 0 && cache > 360) cache -= 360;
    if (step < 0 && cache < 0) cache += 360;
    sendValue(setEvent, cache);
}

// A predicted value stepped and held at the panel's limit in the direction of the step.
void stepWithin(float& cache, int step, float low, float high) {
    cache += static_cast<float>(step);
    if (step > 0 && cache > high) cache = high;
    if (step < 0 && cache < low) cache = low;
}

constexpr float knotsLow = 100, knotsHigh = 399;
constexpr float machLow = 10, machHigh = 99;

// The speed (Mach) knob.  With the speed managed the step builds on the managed-speed preset,
// which only the aircraft moves.
void speedKnob(int code) {
    const int step = direction(code, 13);
    if (NEW_FIRMWARE == 1 && SPD_value_dash == 1) {
        const bool mach = step > 0 ? A320v2_ISINMACH == 1 : A320v2_ISINMACH != 0;
        const bool managed = step > 0 ? A320v2_MANAGEDSPD != 0 : A320v2_MANAGEDSPD == 1;
        sendValue(!mach && managed ? setSPDDASH : setSPD, SPD_value);
        return;
    }
    const bool mach = A320v2_ISINMACH == 1;
    if ((mach ? A320v2_INITMACH : A320v2_INITSPD) != 1) {
        transmitClientEvent(step > 0 ? SPDINC : SPDDEC, 0);
        return;
    }
    if (mach) {
        stepWithin(A320v2_MACH_set, step, machLow, machHigh);
        sendValue(setSPD, A320v2_MACH_set);
        return;
    }
    stepWithin(A320v2_SPD_set, step, knotsLow, knotsHigh);
    if (A320v2_MANAGEDSPD == 1) {
        A320v2_SPD_set = A320v2_SPD_dash_update;
        stepWithin(A320v2_SPD_set, step, knotsLow, knotsHigh);
        sendValue(setSPDDASH, A320v2_SPD_set);
    } else {
        sendValue(setSPD, A320v2_SPD_set);
    }
}

constexpr float altLow = 0, altHigh = 49000;

// The altitude knob.  In 1000-ft steps the prediction first goes to the nearest thousand.
// This knob has no window flag: the cache is stepped even before the panel showed an altitude.
void altitudeKnob(int code) {
    const int step = direction(code, 17);
    if (NEW_FIRMWARE == 1) {
        sendValue(setALT, ALT_value);
        return;
    }
    if (A320v2_ALTINC == 1)
        A320v2_ALT_set =
            static_cast<float>(roundToInt(static_cast<double>(A320v2_ALT_set) / 1000.0)) * 1000;
    stepWithin(A320v2_ALT_set, step * (A320v2_ALTINC == 1 ? 1000 : 100), altLow, altHigh);
    sendValue(setALT, A320v2_ALT_set);
}

constexpr float vsLimit = 6000;
constexpr float fpaLimit = 9900;
constexpr int vsWindowBlank = 3;

// The V/S (FPA in TRK mode) knob; a blank FPA window takes nothing.
void verticalSpeedKnob(int code) {
    const int step = direction(code, 21);
    const bool fpa = A320v2_HDGTRK != 0;
    if (fpa && A320v2_VSDASH == vsWindowBlank) return;
    if (NEW_FIRMWARE == 1 && VS_value_dash == 1) {
        sendValue(fpa ? setFPA : setVS, VS_value);
        return;
    }
    if ((fpa ? A320v2_INITFPA : A320v2_INITVS) != 1) {
        transmitClientEvent(step > 0 ? VSINC : VSDEC, 0);
        return;
    }
    float& cache = fpa ? A320v2_FPA_set : A320v2_VS_set;
    const float limit = fpa ? fpaLimit : vsLimit;
    stepWithin(cache, step * 100, -limit, limit);
    sendValue(fpa ? setFPA : setVS, cache);
}

// ---- the EFIS keys and reports ------------------------------------------------------------

constexpr std::array<std::int32_t, 1> pressed{1};

constexpr SideControl chrono{CHRONO, sides, pressed};
constexpr SideControl cstr{CSTR, sides, pressed};
constexpr SideControl wpt{WPT, sides, pressed};
constexpr SideControl vord{VORD, sides, pressed};
constexpr SideControl ndb{NDB, sides, pressed};
constexpr SideControl arpt{ARPT, sides, pressed};
constexpr SideControl stdPull{STDPULL, sides, pressed};
constexpr SideControl stdPush{STDPUSH, sides, pressed};
constexpr SideControl baroUnit{HGHPA, sides}; // inHg 0, hPa 1

constexpr SideReadBacks baroUnits{&INI_ECAM_HGHPA, &INI_EFIS_HGHPA};
constexpr SideReadBacks ndModes{&INI_ECAM_NDMODE, &INI_EFIS_NDMODE};
constexpr SideReport baroUnitReport{HGHPA, baroUnits, sides, ReportRule::EitherSide};
constexpr SideReport ndModeReport{NDMODE, ndModes, captainFirst, ReportRule::EitherSide};

constexpr CodeRow iniCodes[] = {
    fixedKey(1, HDGPUSH),
    fixedKey(2, HDGPULL),
    onCodes<headingKnob>(3, 4),
    fixedKey(11, SPDPUSH),
    fixedKey(12, SPDPULL),
    onCodes<speedKnob>(13, 14),
    fixedKey(15, ALTPUSH),
    fixedKey(16, ALTPULL),
    onCodes<altitudeKnob>(17, 18),
    vsPushPull(19, VSPUSH),
    vsPushPull(20, VSPULL),
    onCodes<verticalSpeedKnob>(21, 22),
    fixedKey(50, AP1TOGGLE),
    fixedKey(51, AP2TOGGLE),
    fixedKey(52, ATHRTOGGLE),
    fixedKey(53, LOCTOGGLE),
    expedKey(54, exped),
    fixedKey(55, APPRTOGGLE),
    fixedKey(56, SPDMACHTOGGLE),
    fixedKey(57, TRKHDGTOGGLE),
    fixedKey(58, METRICTOGGLE),
    onCodes<altStep>(59, 60),
    sideControl(61, 61, chrono),
    onCodes<ini::fdKey>(62, 62),
    onCodes<ini::lsKey>(63, 63),
    sideControl(64, 64, cstr),
    sideControl(65, 65, wpt),
    sideControl(66, 66, vord),
    sideControl(67, 67, ndb),
    sideControl(68, 68, arpt),
    sideControl(69, 69, stdPull),
    sideControl(70, 70, stdPush),
    onCodes<ini::ndMode>(71, 75),
    onCodes<ini::ndModeSixth>(76, 76),
    onCodes<ini::navaid>(77, 79),
    onCodes<ini::ndRange>(80, 85),
    onCodes<ini::navaid>(86, 88),
    sideReport(94, 95, baroUnitReport),
    onCodes<altStep>(98, 99),
    onCodes<ini::baroKnob>(101, 102),
    sideControl(103, 104, baroUnit),
    sideReport(950, 954, ndModeReport),
    onCodes<ini::ndModeSixthReport>(955, 955),
    onCodes<ini::ndRangeReport>(960, 965),
    onCodes<ini::navaidReport>(970, 972),
    onCodes<ini::navaidReport>(980, 982),
};
static_assert(rowsApart(iniCodes));

constexpr ProfileLoop iniLoop{fullFrame, iniCodes, dispatchRoutineINI};

} // namespace

void loop_INI() {
    loop_common(iniLoop);
}
