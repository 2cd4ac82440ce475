// The EFIS and ND rows of the iniBuilds code table: the FD and LS keys, the ND mode and range
// selectors with the A350's ND zoom, the NAVAID switches (the A350's VOR toggles), the baro knob
// and the reports of the rotary switches' positions.
#include "bridge/options/options.h"
#include "bridge/panel/panel_input.h"
#include "bridge/profiles/ini/ini.h"
#include "bridge/profiles/ini/ini_events.h"
#include "bridge/profiles/kit/sides.h"
#include "bridge/sim/identification.h"
#include "bridge/sim/sim_commands.h"
#include "bridge/sim/sim_messages.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace ini::ev;

namespace {

bool belugaLike() {
    return INI_BEL == 1 || INI_RR == 1;
}

// Each driven side's on or off event by its state, captain first.
void switchBySide(SideEvents on, SideEvents off, SideReadBacks state) {
    for (Side s : chosenSides(captainFirst))
        transmitClientEvent(*state.of(s) == 1 ? off.of(s) : on.of(s), 0);
}

constexpr SideReadBacks fds{&A320v2_FD2, &A320v2_FD1};
constexpr SideReadBacks lss{&A320v2_LS2, &A320v2_LS1};
constexpr SideReadBacks ranges{&INI_ECAM_NDRANGE, &INI_EFIS_NDRANGE};
constexpr SideReadBacks ndModes{&INI_ECAM_NDMODE, &INI_EFIS_NDMODE};
constexpr SideReadBacks navaids1{&INI_ECAM_NAVAID1, &INI_EFIS_NAVAID1};
constexpr SideReadBacks navaids2{&INI_ECAM_NAVAID2, &INI_EFIS_NAVAID2};
constexpr SideReadBacks vors1{&INI_VOR1_FO_OUT, &INI_VOR1_CP_OUT};
constexpr SideReadBacks vors2{&INI_VOR2_FO_OUT, &INI_VOR2_CP_OUT};
constexpr SideReadBacks baroModes{&INI_ECAM_BAROMODE, &INI_EFIS_BAROMODE};

// ---- the A350's ND zoom -------------------------------------------------------------------

// On the A350 the ND range index runs 0 to 4 for the zoom ranges and 5 to 10 for the normal
// ones; the panel's range selector has six positions.
constexpr int firstNormalRange = 5;
constexpr int lastZoomRange = 4;

// The range for selector position `p` (0 to 5): a zoom range while zoomed (the sixth position
// gives the last one, like the fifth), else the normal range, which leaving the zoom restores.
int a350Range(int p) {
    prev_INI_range = p + firstNormalRange;
    return ZOOM == 1 ? std::min(p, lastZoomRange) : prev_INI_range;
}

void sendRange(int range) {
    temp_INI_range = range;
    sendToSides(NDRANGE, range, sides);
}

// ---- the NAVAID switches ------------------------------------------------------------------

// Positions 1, 2, 3 are the add-on's settings 1, 0, 2.
constexpr std::array<std::int32_t, 3> navaidSettings{1, 0, 2};
constexpr int vorOnPosition = 2;

struct Navaid {
    int firstSwitchCode, firstReportCode;
    SideEvents events;
    SideReadBacks readBacks;
    SideEvents vorToggles;
    SideReadBacks vorStates;
};
constexpr std::array<Navaid, 2> navaids{{
    {77, 970, NAVAID1, navaids1, VOR1, vors1},
    {86, 980, NAVAID2, navaids2, VOR2, vors2},
}};

const Navaid& navaidOfSwitch(int code) {
    return code < navaids[1].firstSwitchCode ? navaids[0] : navaids[1];
}
const Navaid& navaidOfReport(int code) {
    return code < navaids[1].firstReportCode ? navaids[0] : navaids[1];
}

// The A350's VOR of each driven side toggled where it differs from the position: off at
// positions 1 and 2, on at 3.
void vorTo(const Navaid& n, int position, SideRule rule) {
    const bool on = position == vorOnPosition;
    for (Side s : chosenSides(rule))
        if ((*n.vorStates.of(s) == 1) != on) transmitClientEvent(n.vorToggles.of(s), 1);
}

// ---- the baro knob ------------------------------------------------------------------------

constexpr int baroStd = 3;
constexpr float inHgAbove = 1500;
constexpr double hpaPerInHg = 33.86389;

} // namespace

std::int32_t iniBaroSixteenths(float value) {
    const double v = value;
    if (value > inHgAbove)
        return toInt32Truncated(std::floor(std::floor(v * hpaPerInHg + hpaPerInHg) / 100 * 16));
    return toInt32Truncated(v * 16);
}

namespace ini {

// The A350 has one FD event for both sides; the others switch each side's FD.
void fdKey(int) {
    if (isA350())
        transmitClientEvent(FDON, A320v2_FD1 == 1 ? 0 : 1);
    else
        switchBySide(FD_ON, FD_OFF, fds);
}

void lsKey(int) {
    switchBySide(LS_ON, LS_OFF, lss);
}

// Mode positions 1 to 5; the first two leave the A350's zoom, restoring its normal range.
void ndMode(int code) {
    if (code == 71 || code == 72) {
        if (isA350() && ZOOM == 1) sendRange(prev_INI_range);
        ZOOM = 0;
    }
    if (alternateSelector()) transmitClientEvent(ND_SELECTOR, 1);
    sendToSides(NDMODE, code - 71, sides);
}

// Mode position 6: the A350's zoom from the captain's range; elsewhere the ND selector of the
// driven side with the alternate option, else the last ND mode.
void ndModeSixth(int) {
    if (isA350()) {
        const int r = INI_EFIS_NDRANGE;
        int zoomRange = r;
        if (r >= firstNormalRange) {
            zoomRange = std::min(r - firstNormalRange, lastZoomRange);
            prev_INI_range = r;
        }
        ZOOM = 1;
        sendRange(zoomRange);
    } else if (alternateSelector()) {
        transmitClientEvent(ND_SELECTOR, drivenNdSelector());
    } else {
        sendToSides(NDMODE, belugaLike() ? 5 : 4, sides);
    }
}

void ndRange(int code) {
    const int p = code - 80;
    sendRange(isA350() ? a350Range(p) : p);
}

void navaid(int code) {
    const Navaid& n = navaidOfSwitch(code);
    const int position = code - n.firstSwitchCode;
    if (isA350())
        vorTo(n, position, captainFirst);
    else
        sendToSides(n.events, navaidSettings[static_cast<std::size_t>(position)], sides);
}

// The knob's value is absolute; a side in STD keeps its setting.
void baroKnob(int) {
    if (BARO_value_dash != 1) return;
    const std::int32_t data = iniBaroSixteenths(baro_value);
    for (Side s : chosenSides(captainFirst))
        if (*baroModes.of(s) != baroStd) transmitClientEvent(BARO_SET.of(s), data);
}

void ndModeSixthReport(int) {
    if (isA350()) return;
    if (alternateSelector()) {
        const int wanted = drivenNdSelector();
        if (INI_ND != wanted) transmitClientEvent(ND_SELECTOR, wanted);
    } else if (belugaLike()) {
        reportToSides(NDMODE, ndModes, 5, captainFirst, ReportRule::EitherSide);
    }
}

void ndRangeReport(int code) {
    const int p = code - 960;
    reportToSides(NDRANGE, ranges, isA350() ? a350Range(p) : p, sides, ReportRule::EitherSide);
}

void navaidReport(int code) {
    const Navaid& n = navaidOfReport(code);
    const int position = code - n.firstReportCode;
    if (isA350())
        vorTo(n, position, sides);
    else
        reportToSides(n.events, n.readBacks, navaidSettings[static_cast<std::size_t>(position)],
                      sides, ReportRule::EitherSide);
}

} // namespace ini
