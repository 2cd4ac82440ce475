// The Fenix set-up and its two mapping steps.
#include "bridge/profiles/fenix/fenix.h"

#include "bridge/display/display_records.h"
#include "bridge/options/options.h"
#include "bridge/profiles/kit/mapping.h"
#include "bridge/profiles/kit/rounding.h"
#include "bridge/profiles/kit/setup.h"
#include "bridge/profiles/kit/sync_latches.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/dispatch_core.h"
#include "bridge/sim/sim_commands.h"

int update_vs = 0;
int update_vs2 = 0;

namespace {

namespace cat = sky::catalogue;

constexpr int SPDINC_FENIX = cat::eventId(294, "SPDINC_FENIX");
constexpr int SPDDEC_FENIX = cat::eventId(295, "SPDDEC_FENIX");
constexpr int VSINC_FENIX = cat::eventId(308, "VSINC_FENIX");
constexpr int VSDEC_FENIX = cat::eventId(309, "VSDEC_FENIX");
constexpr int LS2_FENIX = cat::eventId(333, "LS2_FENIX");
constexpr int FD2_FENIX = cat::eventId(335, "FD2_FENIX");

// The panel's ranges of each window value, inclusive.
struct Range {
    int low, high;
    constexpr bool holds(int v) const { return v >= low && v <= high; }
};
constexpr Range headingRange{0, 360};
constexpr Range altitudeRange{100, 49000};
constexpr Range knotsRange{100, 400};
constexpr Range machRange{10, 99};
constexpr Range vsRange{-6000, 6000};
constexpr Range fpaRange{-9900, 9900};

void keepInRange(blank::Slot slot, int value, Range range) {
    if (range.holds(value)) blankLCDoutput[slot] = value;
}

// A selected speed outside the panel's range is stepped towards it, once a pass, for as long
// as it stays out.  A read-back of 0 is no selection at all (the add-on has not answered yet):
// stepping then would wind a real selection down before its first answer arrives.
void speed(int value, bool mach) {
    const Range range = mach ? machRange : knotsRange;
    const blank::Slot slot = mach ? blank::mach : blank::spd;
    if (range.holds(value))
        blankLCDoutput[slot] = value;
    else if (value > range.high)
        transmitClientEvent(SPDINC_FENIX, 0);
    else if (value != 0)
        transmitClientEvent(SPDDEC_FENIX, 0);
}

// The V/S (FPA in TRK mode) window; out of range, one event per excursion and direction,
// and none while the window is dashed or blank.
void verticalSpeed(int value, bool fpaMode, int vsDash) {
    const Range range = fpaMode ? fpaRange : vsRange;
    if (range.holds(value)) {
        blankLCDoutput[fpaMode ? blank::fpa : blank::vs] = value;
        update_vs = update_vs2 = 0;
    } else if (value > range.high && update_vs == 0 && vsDash == 0) {
        transmitClientEvent(VSINC_FENIX, 0);
        update_vs = 1;
    } else if (value < range.low && update_vs2 == 0 && vsDash == 0) {
        transmitClientEvent(VSDEC_FENIX, 0);
        update_vs2 = 1;
    }
}

// When the captain's side and the first officer's differ, the first officer's is toggled once;
// the latch opens again when they agree.
void syncFirstOfficer(int captain, int firstOfficer, int& latch, int toggleEvent) {
    syncOnce(captain != firstOfficer, latch,
             [toggleEvent] { transmitClientEvent(toggleEvent, 0); });
}

// What the EXPED lamp shows for the key's function: EXPED, the captain's FD or LS (keeping
// the first officer's in step), or nothing for the take-off configuration.
void expedLamp(int exped, int fd1, int fd2, int ls1, int ls2) {
    expedLampFollowing(
        blankLCDoutput[blank::exped], {exped, fd1, ls1},
        [&] { syncFirstOfficer(fd1, fd2, FENIX_FD_SYNC, FD2_FENIX); },
        [&] { syncFirstOfficer(ls1, ls2, FENIX_LS_SYNC, LS2_FENIX); });
}

constexpr int lightsTest = 2;

} // namespace

void fenix_init() {
    profile_init(fenixSetup);
}

void process_fenix_efis(float baroHg, float baroHpa, int baroStd, int baroUnit, int cstr, int wpt,
                        int arpt, int vord, int ndb, int fd1, int ls1, int fd2, int ls2,
                        float baroHg2, float baroHpa2, int baroStd2, int baroUnit2, int cstr2,
                        int wpt2, int arpt2, int vord2, int ndb2) {
    struct Side {
        float hg, hpa;
        int std, unit, cstr, wpt, arpt, vord, ndb, fd, ls;
    };
    const Side s =
        efis_c_status.load() == 2
            ? Side{baroHg2, baroHpa2, baroStd2, baroUnit2, cstr2, wpt2,
                   arpt2,   vord2,    ndb2,     fd2,       ls2}
            : Side{baroHg, baroHpa, baroStd, baroUnit, cstr, wpt, arpt, vord, ndb, fd1, ls1};
    output_EFIS[efis::baroHg] = roundToInt(static_cast<double>(s.hg) * 100.0);
    output_EFIS[efis::barohPa] = roundToInt(s.hpa);
    output_EFIS[efis::hghpa] = s.unit;
    output_EFIS[efis::baromode] = s.std == 1 ? 1 : 2;
    showEfisLamps({s.fd, s.ls, s.cstr, s.wpt, s.vord, s.ndb, s.arpt});
}

void process_fenix(float speedValue, float heading, float altitude, float vs, int speedDash,
                   int headingDash, int vsDash, int altStep, int speedDot, int headingDot,
                   int altitudeDot, int machMode, int trkMode, int ap1, int ap2, int athr, int loc,
                   int exped, int ls1, int ls2, int fd1, int fd2, int appr, int annunciator) {
    blankLCDoutput[blank::altinc] = altStep;
    keepInRange(blank::hdg, roundToInt(heading), headingRange);
    keepInRange(blank::alt, roundToInt(altitude), altitudeRange);
    speed(roundToInt(speedValue), machMode == 1);
    verticalSpeed(roundToInt(vs), trkMode != 0, vsDash);
    blankLCDoutput[blank::spddash] = speedDash;
    blankLCDoutput[blank::hdgdash] = headingDash;
    blankLCDoutput[blank::vsdash] = vsDash;
    blankLCDoutput[blank::spddot] = speedDot;
    blankLCDoutput[blank::hdgdot] = headingDot;
    blankLCDoutput[blank::altdot] = altitudeDot;
    blankLCDoutput[blank::isinmach] = machMode;
    blankLCDoutput[blank::trk] = trkMode;
    blankLCDoutput[blank::ap1] = ap1;
    blankLCDoutput[blank::ap2] = ap2;
    blankLCDoutput[blank::athr] = athr;
    blankLCDoutput[blank::loc] = loc;
    expedLamp(exped, fd1, fd2, ls1, ls2);
    blankLCDoutput[blank::appr] = appr;
    blankLCDoutput[blank::allon] = annunciator == lightsTest ? 1 : 0;
}

void map_fenix() {
    process_fenix_efis(FENIX_EFIS_BARO_HG, FENIX_EFIS_BARO_HPA, FENIX_EFIS_BARO_STD,
                       FENIX_EFIS_BARO_MODE, FENIX_EFIS_CSTR, FENIX_EFIS_WPT, FENIX_EFIS_ARPT,
                       FENIX_EFIS_VORD, FENIX_EFIS_NDB, FENIX_FD1, FENIX_LS1, FENIX_FD2, FENIX_LS2,
                       FENIX_ECAM_BARO_HG, FENIX_ECAM_BARO_HPA, FENIX_ECAM_BARO_STD,
                       FENIX_ECAM_BARO_MODE, FENIX_ECAM_CSTR, FENIX_ECAM_WPT, FENIX_ECAM_ARPT,
                       FENIX_ECAM_VORD, FENIX_ECAM_NDB);
    process_fenix(FENIX_SPD, FENIX_HDG, FENIX_ALT, FENIX_VS, FENIX_SPD_DASH, FENIX_HDG_DASH,
                  FENIX_VS_DASH, FENIX_ALT_INC, FENIX_SPDDOT, FENIX_HDGDOT, FENIX_ALTDOT,
                  FENIX_SPDMACH, FENIX_HDGTRK, FENIX_AP1, FENIX_AP2, FENIX_ATHR, FENIX_LOC,
                  FENIX_EXPED, FENIX_LS1, FENIX_LS2, FENIX_FD1, FENIX_FD2, FENIX_APPR, FENIX_ALLON);
}
