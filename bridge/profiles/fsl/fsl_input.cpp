// The FSLabs loop step: the profile frame around the FSLabs code table, which turns the pass's
// panel message into events of the companion add-on that operate the FSLabs aircraft's own FCU
// and EFIS controls.  The knob values the panel reports are not used here (they drive the knob
// re-synchronisation), and the V/S knob's push and pull leave the display engine alone.
#include "bridge/profiles/fsl/fsl.h"

#include "bridge/options/options.h"
#include "bridge/profiles/fsl/fsl_events.h"
#include "bridge/profiles/kit/frame.h"
#include "bridge/profiles/kit/handlers.h"
#include "bridge/profiles/kit/sides.h"
#include "bridge/sim/sim_commands.h"

#include <array>
#include <cstdint>

namespace {

using namespace fsl;

// The read-backs the reports compare with: the first officer's, the captain's.
constexpr SideReadBacks baroUnits{&FSL_EFIS_2_BARO_UNIT_OUT, &FSL_EFIS_1_BARO_UNIT_OUT};
constexpr SideReadBacks ndModes{&FSL_EFIS_2_MODE_OUT, &FSL_EFIS_1_MODE_OUT};
constexpr SideReadBacks ndRanges{&FSL_EFIS_2_RANGE_OUT, &FSL_EFIS_1_RANGE_OUT};
constexpr SideReadBacks navaids1{&FSL_EFIS_2_ADF1_OUT, &FSL_EFIS_1_ADF1_OUT};
constexpr SideReadBacks navaids2{&FSL_EFIS_2_ADF2_OUT, &FSL_EFIS_1_ADF2_OUT};

// The selectors' settings by panel position: the add-on's own numbers.
constexpr std::array<std::int32_t, 1> pressed{1};
constexpr std::array<std::int32_t, 5> modeSettings{0, 10, 20, 30, 40};
constexpr std::array<std::int32_t, 6> rangeSettings{0, 10, 20, 30, 40, 50};
constexpr std::array<std::int32_t, 3> navaidSettings{10, 0, 20};

constexpr SideControl chrono{CHRONO, fslSides, pressed};
constexpr SideControl fdKey{FD, fslSides, pressed};
constexpr SideControl lsKey{LS, fslSides, pressed};
constexpr SideControl cstr{CSTR, fslSides, pressed};
constexpr SideControl wpt{WPT, fslSides, pressed};
constexpr SideControl vord{VORD, fslSides, pressed};
constexpr SideControl ndb{NDB, fslSides, pressed};
constexpr SideControl arpt{ARPT, fslSides, pressed};
constexpr SideControl baroPull{BARO_PULL, fslSides, pressed};
constexpr SideControl baroPush{BARO_PUSH, fslSides, pressed};
constexpr SideControl navaid1{ADF1, fslSides, navaidSettings};
constexpr SideControl ndRange{RANGE, fslSides, rangeSettings};
constexpr SideControl navaid2{ADF2, fslSides, navaidSettings};
constexpr SideControl baroInc{BARO_INC, fslSides};
constexpr SideControl baroDec{BARO_DEC, fslSides};

constexpr SideReport ndModeReport{MODE, ndModes, fslSides, ReportRule::EachSide, modeSettings};
constexpr SideReport ndRangeReport{RANGE, ndRanges, fslSides, ReportRule::EachSide, rangeSettings};
constexpr SideReport navaid1Report{ADF1, navaids1, fslSides, ReportRule::EachSide, navaidSettings};
constexpr SideReport navaid2Report{ADF2, navaids2, fslSides, ReportRule::EachSide, navaidSettings};

// The ND mode selector at positions 1 to 5; with the alternate selector option the ECAM
// selector is set back first.
void ndMode(int code) {
    if (alternateSelector()) transmitClientEvent(ECAM, 0);
    sendToSides(MODE, modeSettings[static_cast<std::size_t>(code - 71)], fslSides);
}

// Position 6: only on the alternate selector, the ECAM selector of the driven side (2 for the
// first officer's, else 1).
void ndModeSixth(int) {
    if (alternateSelector()) transmitClientEvent(ECAM, efis_c_status.load() == 2 ? 2 : 1);
}

// The baro unit switch and its report (first code inHg, second hPa): the unit event flips a
// side over, so it goes only to a side that is not in the unit asked for.  A unit read-back of
// 1 is inHg and every other value hPa, the same rule the mapping shows.
struct UnitSwitch {
    SideEvents events;
    SideReadBacks units;
};
constexpr UnitSwitch baroUnit{BARO_UNIT, baroUnits};

void unitSwitch(const UnitSwitch& u, const CodeRow& row, int code) {
    const bool toInHg = row.position(code) == 0;
    for (Side s : chosenSides(fslSides))
        if ((*u.units.of(s) == fslUnitInHg) != toInHg) transmitClientEvent(u.events.of(s), 0);
}

// The EXPED key as FD or LS: the captain's is pressed, and the first officer's too when the
// two sides show differently (lit against dark: two lit lamps of different levels agree).
// When they agree the mapping's one-shot brings the first officer's along.
void pressWithFirstOfficer(SideEvents key, int captainLevel, int firstOfficerLevel) {
    transmitClientEvent(key.captain, 1);
    if (fslLit(captainLevel) != fslLit(firstOfficerLevel)) transmitClientEvent(key.firstOfficer, 1);
}
void pressFds() {
    pressWithFirstOfficer(FD, FSL_EFIS_1_FD_OUT, FSL_EFIS_2_FD_OUT);
}
void pressLss() {
    pressWithFirstOfficer(LS, FSL_EFIS_1_LS_OUT, FSL_EFIS_2_LS_OUT);
}
constexpr ExpedKey exped{{{{EXPED}, {0, 0, pressFds}, {0, 0, pressLss}, {TOCONFIG, 1}}}};

// The ALT step switch reports where it stands; the aircraft follows where it differs.
void altStepReport(int code) {
    const std::int32_t step = code == 98 ? step100 : step1000;
    if (FSL_FCU_ALT_INC_OUT != step) transmitClientEvent(ALTINC, step);
}

constexpr CodeRow fslCodes[] = {
    fixedKey(1, HDG_PUSH),
    fixedKey(2, HDG_PULL),
    fixedKey(3, HDG_INC),
    fixedKey(4, HDG_DEC),
    fixedKey(11, SPD_PUSH),
    fixedKey(12, SPD_PULL),
    fixedKey(13, SPD_INC),
    fixedKey(14, SPD_DEC),
    fixedKey(15, ALT_PUSH),
    fixedKey(16, ALT_PULL),
    fixedKey(17, ALT_INC),
    fixedKey(18, ALT_DEC),
    fixedKey(19, VS_PUSH),
    fixedKey(20, VS_PULL),
    fixedKey(21, VS_INC),
    fixedKey(22, VS_DEC),
    fixedKey(50, AP1),
    fixedKey(51, AP2),
    fixedKey(52, ATHR),
    fixedKey(53, LOC),
    expedKey(54, exped),
    fixedKey(55, APPR),
    fixedKey(56, SPD_MACH),
    fixedKey(57, TRK_FPA),
    fixedKey(58, METRIC),
    fixedKey(59, ALTINC, step100),
    fixedKey(60, ALTINC, step1000),
    sideControl(61, 61, chrono),
    sideControl(62, 62, fdKey),
    sideControl(63, 63, lsKey),
    sideControl(64, 64, cstr),
    sideControl(65, 65, wpt),
    sideControl(66, 66, vord),
    sideControl(67, 67, ndb),
    sideControl(68, 68, arpt),
    sideControl(69, 69, baroPull),
    sideControl(70, 70, baroPush),
    onCodes<ndMode>(71, 75),
    onCodes<ndModeSixth>(76, 76),
    sideControl(77, 79, navaid1),
    sideControl(80, 85, ndRange),
    sideControl(86, 88, navaid2),
    rowWith<UnitSwitch, unitSwitch>(94, 95, baroUnit),
    onCodes<altStepReport>(98, 99),
    sideControl(101, 101, baroInc),
    sideControl(102, 102, baroDec),
    rowWith<UnitSwitch, unitSwitch>(103, 104, baroUnit),
    sideReport(950, 954, ndModeReport),
    sideReport(960, 965, ndRangeReport),
    sideReport(970, 972, navaid1Report),
    sideReport(980, 982, navaid2Report),
};
static_assert(rowsApart(fslCodes));

constexpr ProfileLoop fslLoop{fullFrame, fslCodes, dispatchRoutineFSL};

} // namespace

void loop_FSL() {
    loop_common(fslLoop);
}
