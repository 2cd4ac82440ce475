// The Fenix loop step: the profile frame around the Fenix code table, which turns the pass's
// panel message into events of the companion add-on that move the Fenix's own FCU and EFIS
// controls.  The knob values the panel reports are not used here: they drive the knob
// re-synchronisation.
#include "bridge/profiles/fenix/fenix.h"

#include "bridge/options/options.h"
#include "bridge/profiles/kit/frame.h"
#include "bridge/profiles/kit/handlers.h"
#include "bridge/profiles/kit/sides.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/sim_commands.h"

#include <array>
#include <cstdint>

namespace {

namespace cat = sky::catalogue;

// FCU events.
constexpr int HDGPUSH = cat::eventId(301, "HDGPUSH_FENIX");
constexpr int HDGPULL = cat::eventId(300, "HDGPULL_FENIX");
constexpr int HDGINC = cat::eventId(298, "HDGINC_FENIX");
constexpr int HDGDEC = cat::eventId(299, "HDGDEC_FENIX");
constexpr int SPDPUSH = cat::eventId(297, "SPDPUSH_FENIX");
constexpr int SPDPULL = cat::eventId(296, "SPDPULL_FENIX");
constexpr int SPDINC = cat::eventId(294, "SPDINC_FENIX");
constexpr int SPDDEC = cat::eventId(295, "SPDDEC_FENIX");
constexpr int ALTPUSH = cat::eventId(307, "ALTPUSH_FENIX");
constexpr int ALTPULL = cat::eventId(306, "ALTPULL_FENIX");
constexpr int ALTINC = cat::eventId(304, "ALTINC_FENIX");
constexpr int ALTDEC = cat::eventId(305, "ALTDEC_FENIX");
constexpr int VSPUSH = cat::eventId(311, "VSPUSH_FENIX");
constexpr int VSPULL = cat::eventId(310, "VSPULL_FENIX");
constexpr int VSINC = cat::eventId(308, "VSINC_FENIX");
constexpr int VSDEC = cat::eventId(309, "VSDEC_FENIX");
constexpr int AP1PUSH = cat::eventId(315, "AP1PUSH_FENIX");
constexpr int AP2PUSH = cat::eventId(316, "AP2PUSH_FENIX");
constexpr int ATHRPUSH = cat::eventId(317, "ATHRPUSH_FENIX");
constexpr int LOCPUSH = cat::eventId(318, "LOCPUSH_FENIX");
constexpr int EXPEDPUSH = cat::eventId(319, "EXPEDPUSH_FENIX");
constexpr int APPRPUSH = cat::eventId(320, "APPRPUSH_FENIX");
constexpr int MACHPUSH = cat::eventId(313, "MACHPUSH_FENIX");
constexpr int TRKPUSH = cat::eventId(312, "TRKPUSH_FENIX");
constexpr int METRICPUSH = cat::eventId(314, "METRICPUSH_FENIX");
constexpr int ALT100 = cat::eventId(303, "ALT100_FENIX");
constexpr int ALT1000 = cat::eventId(302, "ALT1000_FENIX");
constexpr int TOCONF = cat::eventId(621, "EVENT_FENIX_toconf");
constexpr int LS1 = cat::eventId(332, "LS1_FENIX");
constexpr int LS2 = cat::eventId(333, "LS2_FENIX");
constexpr int FD1 = cat::eventId(334, "FD1_FENIX");
constexpr int FD2 = cat::eventId(335, "FD2_FENIX");

// EFIS events: the first officer's, the captain's.
constexpr SideEvents CHRONO{cat::eventId(555, "EVENT_FENIX_ECAM_CHRONO"),
                            cat::eventId(490, "EVENT_FENIX_EFIS_CHRONO")};
constexpr SideEvents FD{FD2, FD1};
constexpr SideEvents LS{LS2, LS1};
constexpr SideEvents CSTR{cat::eventId(546, "EVENT_FENIX_ECAM_CSTR"),
                          cat::eventId(481, "EVENT_FENIX_EFIS_CSTR")};
constexpr SideEvents WPT{cat::eventId(547, "EVENT_FENIX_ECAM_WPT"),
                         cat::eventId(482, "EVENT_FENIX_EFIS_WPT")};
constexpr SideEvents VORD{cat::eventId(549, "EVENT_FENIX_ECAM_VORD"),
                          cat::eventId(484, "EVENT_FENIX_EFIS_VORD")};
constexpr SideEvents NDB{cat::eventId(550, "EVENT_FENIX_ECAM_NDB"),
                         cat::eventId(485, "EVENT_FENIX_EFIS_NDB")};
constexpr SideEvents ARPT{cat::eventId(548, "EVENT_FENIX_ECAM_ARPT"),
                          cat::eventId(483, "EVENT_FENIX_EFIS_ARPT")};
constexpr SideEvents BARO_PULL{cat::eventId(544, "EVENT_FENIX_ECAM_BARO_PULL"),
                               cat::eventId(479, "EVENT_FENIX_EFIS_BARO_PULL")};
constexpr SideEvents BARO_PUSH{cat::eventId(543, "EVENT_FENIX_ECAM_BARO_PUSH"),
                               cat::eventId(478, "EVENT_FENIX_EFIS_BARO_PUSH")};
constexpr SideEvents NDMODE{cat::eventId(551, "EVENT_FENIX_ECAM_NDMODE"),
                            cat::eventId(486, "EVENT_FENIX_EFIS_NDMODE")};
constexpr SideEvents NDRANGE{cat::eventId(552, "EVENT_FENIX_ECAM_NDRANGE"),
                             cat::eventId(487, "EVENT_FENIX_EFIS_NDRANGE")};
constexpr SideEvents NAVAID_1{cat::eventId(553, "EVENT_FENIX_ECAM_NAVAID_1"),
                              cat::eventId(488, "EVENT_FENIX_EFIS_NAVAID_1")};
constexpr SideEvents NAVAID_2{cat::eventId(554, "EVENT_FENIX_ECAM_NAVAID_2"),
                              cat::eventId(489, "EVENT_FENIX_EFIS_NAVAID_2")};
constexpr SideEvents BARO_INC{cat::eventId(541, "EVENT_FENIX_ECAM_BARO_INC"),
                              cat::eventId(476, "EVENT_FENIX_EFIS_BARO_INC")};
constexpr SideEvents BARO_DEC{cat::eventId(542, "EVENT_FENIX_ECAM_BARO_DEC"),
                              cat::eventId(477, "EVENT_FENIX_EFIS_BARO_DEC")};
constexpr SideEvents BARO_HGHPA{cat::eventId(545, "EVENT_FENIX_ECAM_BARO_HGHPA"),
                                cat::eventId(480, "EVENT_FENIX_EFIS_BARO_HGHPA")};
constexpr int SYNC_BARO = cat::eventId(566, "EVENT_FENIX_SYNC_BARO");
constexpr int FENIX_ND_SELECTOR = cat::eventId(500, "FENIX_ND");

// The side rules: the first officer's event first, but the captain's FD and LS first; a side
// setting outside 0 to 2 names no side.
constexpr SideRule fenixSides{SideOrder::FirstOfficerFirst, OutOfRange::Neither};
constexpr SideRule captainFirst{SideOrder::CaptainFirst, OutOfRange::Neither};

// The read-backs the reports compare with: the first officer's, the captain's.
constexpr SideReadBacks baroUnits{&FENIX_ECAM_BARO_MODE, &FENIX_EFIS_BARO_MODE};
constexpr SideReadBacks ndModes{&FENIX_ECAM_NDMODE, &FENIX_EFIS_NDMODE};
constexpr SideReadBacks ndRanges{&FENIX_ECAM_NDRANGE, &FENIX_EFIS_NDRANGE};
constexpr SideReadBacks navaids1{&FENIX_ECAM_NAVAID_1, &FENIX_EFIS_NAVAID_1};
constexpr SideReadBacks navaids2{&FENIX_ECAM_NAVAID_2, &FENIX_EFIS_NAVAID_2};

// The NAVAID switches' positions 1, 2, 3 are the add-on's settings 1, 0, 2.
constexpr std::array<std::int32_t, 3> navaidSettings{1, 0, 2};

constexpr SideControl chrono{CHRONO, fenixSides};
constexpr SideControl fdKey{FD, captainFirst};
constexpr SideControl lsKey{LS, captainFirst};
constexpr SideControl cstr{CSTR, fenixSides};
constexpr SideControl wpt{WPT, fenixSides};
constexpr SideControl vord{VORD, fenixSides};
constexpr SideControl ndb{NDB, fenixSides};
constexpr SideControl arpt{ARPT, fenixSides};
constexpr SideControl ndRange{NDRANGE, fenixSides};
constexpr SideControl navaid1{NAVAID_1, fenixSides, navaidSettings};
constexpr SideControl navaid2{NAVAID_2, fenixSides, navaidSettings};
constexpr SideControl baroInc{BARO_INC, fenixSides};
constexpr SideControl baroDec{BARO_DEC, fenixSides};

constexpr SideReport baroUnitReport{BARO_HGHPA, baroUnits, fenixSides};
constexpr SideReport ndModeReport{NDMODE, ndModes, fenixSides};
constexpr SideReport ndRangeReport{NDRANGE, ndRanges, fenixSides};
constexpr SideReport navaid1Report{NAVAID_1, navaids1, fenixSides, ReportRule::EachSide,
                                   navaidSettings};
constexpr SideReport navaid2Report{NAVAID_2, navaids2, fenixSides, ReportRule::EachSide,
                                   navaidSettings};

bool bothSides() {
    return efis_c_status.load() == 0;
}

// The baro keys and the unit switch: with both sides driven, the first officer's baro is
// then brought to the captain's.
struct BaroKey {
    SideEvents events;
    std::int32_t firstData; // the data word of the row's first code
};
constexpr BaroKey baroPull{BARO_PULL, 0};
constexpr BaroKey baroPush{BARO_PUSH, 0};
constexpr BaroKey baroUnit{BARO_HGHPA, 0};

void baroKey(const BaroKey& key, const CodeRow& row, int code) {
    sendToSides(key.events, key.firstData + row.position(code), fenixSides);
    if (bothSides()) transmitClientEvent(SYNC_BARO, 0);
}

// The ND mode selector at positions 1 to 5; with the alternate selector option the ND
// selector follows.
void ndMode(int code) {
    sendToSides(NDMODE, code - 71, fenixSides);
    if (alternateSelector()) transmitClientEvent(FENIX_ND_SELECTOR, 1);
}

// Position 6: the last mode position on the default selector; on the alternate one the ND
// selector of the driven side instead.
void ndModeSixth(int) {
    if (alternateSelector())
        transmitClientEvent(FENIX_ND_SELECTOR, drivenNdSelector());
    else
        ndMode(75);
}

// The report of position 6, only with the alternate selector option: the ND selector of the
// driven side where the add-on's differs, then the ND mode to its zoom position wherever a
// side is not there.
constexpr std::int32_t zoomNdMode = 4;
void ndModeSixthReport(int) {
    if (!alternateSelector()) return;
    if (FENIX_ND != drivenNdSelector()) transmitClientEvent(FENIX_ND_SELECTOR, drivenNdSelector());
    reportToSides(NDMODE, ndModes, zoomNdMode, fenixSides, ReportRule::EachSide);
}

// The EXPED key as FD or LS: both sides toggle when they agree, else only the captain's, so
// that the two agree again.
void toggleTogether(int captain, int firstOfficer, int captainEvent, int firstOfficerEvent) {
    if (captain == firstOfficer) transmitClientEvent(firstOfficerEvent, 0);
    transmitClientEvent(captainEvent, 0);
}
void toggleFds() {
    toggleTogether(FENIX_FD1, FENIX_FD2, FD1, FD2);
}
void toggleLss() {
    toggleTogether(FENIX_LS1, FENIX_LS2, LS1, LS2);
}
constexpr ExpedKey exped{{{{EXPEDPUSH}, {0, 0, toggleFds}, {0, 0, toggleLss}, {TOCONF}}}};

// The ALT step switch reports where it stands; the aircraft follows where it differs.
void altStepReport(int code) {
    if (code == 98 && FENIX_ALT_INC == 1) transmitClientEvent(ALT100, 0);
    if (code == 99 && FENIX_ALT_INC == 0) transmitClientEvent(ALT1000, 0);
}

constexpr CodeRow fenixCodes[] = {
    fixedKey(1, HDGPUSH),
    fixedKey(2, HDGPULL),
    fixedKey(3, HDGINC),
    fixedKey(4, HDGDEC),
    fixedKey(11, SPDPUSH),
    fixedKey(12, SPDPULL),
    fixedKey(13, SPDINC),
    fixedKey(14, SPDDEC),
    fixedKey(15, ALTPUSH),
    fixedKey(16, ALTPULL),
    fixedKey(17, ALTINC),
    fixedKey(18, ALTDEC),
    vsPushPullBlank(19, VSPUSH),
    vsPushPullBlank(20, VSPULL),
    fixedKey(21, VSINC),
    fixedKey(22, VSDEC),
    fixedKey(50, AP1PUSH),
    fixedKey(51, AP2PUSH),
    fixedKey(52, ATHRPUSH),
    fixedKey(53, LOCPUSH),
    expedKey(54, exped),
    fixedKey(55, APPRPUSH),
    fixedKey(56, MACHPUSH),
    fixedKey(57, TRKPUSH),
    fixedKey(58, METRICPUSH),
    fixedKey(59, ALT100),
    fixedKey(60, ALT1000),
    sideControl(61, 61, chrono),
    sideControl(62, 62, fdKey),
    sideControl(63, 63, lsKey),
    sideControl(64, 64, cstr),
    sideControl(65, 65, wpt),
    sideControl(66, 66, vord),
    sideControl(67, 67, ndb),
    sideControl(68, 68, arpt),
    rowWith<BaroKey, baroKey>(69, 69, baroPull),
    rowWith<BaroKey, baroKey>(70, 70, baroPush),
    onCodes<ndMode>(71, 75),
    onCodes<ndModeSixth>(76, 76),
    sideControl(77, 79, navaid1),
    sideControl(80, 85, ndRange),
    sideControl(86, 88, navaid2),
    sideReport(94, 95, baroUnitReport),
    onCodes<altStepReport>(98, 99),
    sideControl(101, 101, baroInc),
    sideControl(102, 102, baroDec),
    rowWith<BaroKey, baroKey>(103, 104, baroUnit),
    sideReport(950, 954, ndModeReport),
    onCodes<ndModeSixthReport>(955, 955),
    sideReport(960, 965, ndRangeReport),
    sideReport(970, 972, navaid1Report),
    sideReport(980, 982, navaid2Report),
};
static_assert(rowsApart(fenixCodes));

constexpr ProfileLoop fenixLoop{fullFrame, fenixCodes, dispatchRoutinefenix};

} // namespace

void loop_fenix() {
    loop_common(fenixLoop);
}
