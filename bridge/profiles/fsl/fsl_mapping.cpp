// The FSLabs set-up and its two mapping steps.  The read-backs go to the display as the add-on
// publishes them, lights as lit or dark by their level.
#include "bridge/profiles/fsl/fsl.h"

#include "bridge/display/display_records.h"
#include "bridge/options/options.h"
#include "bridge/profiles/fsl/fsl_events.h"
#include "bridge/profiles/kit/mapping.h"
#include "bridge/profiles/kit/setup.h"
#include "bridge/profiles/kit/sync_latches.h"
#include "bridge/sim/sim_commands.h"

namespace {

using namespace fsl;

std::int32_t lamp(int level) {
    return fslLit(level) ? 1 : 0;
}

// The panel's FPA window takes degrees x1000; the read-back is in tenths of a degree, and only
// values of that size are angles (a V/S in ft/min leaves the FPA as it was).
void flightPath(int vs) {
    if (vs >= -99 && vs <= 99) output[out::fpa] = vs * 100;
}

// When the captain's lamp and the first officer's show differently, the first officer's key is
// pressed once; the latch opens again when they agree.
void syncFirstOfficer(int captain, int firstOfficer, int& latch, int event) {
    syncOnce(fslLit(captain) != fslLit(firstOfficer), latch,
             [event] { transmitClientEvent(event, 0); });
}

// What the EXPED lamp shows for the key's function: EXPED, the captain's FD or LS (keeping the
// first officer's in step), or nothing for the take-off configuration.
void expedLamp(int exped, int fd1, int fd2, int ls1, int ls2) {
    expedLampFollowing(
        output[out::exped], {lamp(exped), lamp(fd1), lamp(ls1)},
        [&] { syncFirstOfficer(fd1, fd2, FBW_FD_SYNC, FD.firstOfficer); },
        [&] { syncFirstOfficer(ls1, ls2, FBW_LS_SYNC, LS.firstOfficer); });
}

} // namespace

void FSL_init() {
    profile_init(fslSetup);
}

void process_FSL(int speed, int altitude, int heading, int vs, int machMode, int speedDot,
                 int speedDash, int headingDot, int headingDash, int altitudeDot, int vsState,
                 int trkMode, int ap1, int ap2, int athr, int loc, int exped, int appr, int fd1,
                 int fd2, int ls1, int ls2, int altStep, int lightsTest) {
    output[out::spd] = speed; // the sender shows the one the Mach mode selects
    output[out::mach] = speed;
    output[out::hdg] = heading;
    output[out::alt] = altitude;
    output[out::vs] = vs;
    flightPath(vs);
    output[out::spddash] = speedDash;
    output[out::hdgdash] = headingDash;
    output[out::vsdash] = vsState;
    output[out::spddot] = speedDot;
    output[out::hdgdot] = headingDot;
    output[out::altdot] = altitudeDot;
    output[out::isinmach] = machMode;
    output[out::trk] = trkMode;
    output[out::ap1] = lamp(ap1);
    output[out::ap2] = lamp(ap2);
    output[out::athr] = lamp(athr);
    output[out::loc] = lamp(loc);
    expedLamp(exped, fd1, fd2, ls1, ls2);
    output[out::appr] = lamp(appr);
    output[out::altinc] = altStep == fslAltStep1000 ? 1000 : 100;
    output[out::allon] = lightsTest;
}

void process_FSL_EFIS(int baro, int baroMode, int baroUnit, int baroStd, int cstr, int wpt,
                      int vord, int ndb, int arpt, int fd, int ls, int baro2, int baroMode2,
                      int baroUnit2, int baroStd2, int cstr2, int wpt2, int vord2, int ndb2,
                      int arpt2, int fd2, int ls2) {
    struct Side {
        int baro, mode, unit, std, cstr, wpt, vord, ndb, arpt, fd, ls;
    };
    const Side s =
        efis_c_status.load() == 2
            ? Side{baro2, baroMode2, baroUnit2, baroStd2, cstr2, wpt2, vord2, ndb2, arpt2, fd2, ls2}
            : Side{baro, baroMode, baroUnit, baroStd, cstr, wpt, vord, ndb, arpt, fd, ls};
    constexpr int standard = 2;
    output_EFIS[efis::baroHg] = s.baro; // already in display units, the sender picks by unit
    output_EFIS[efis::barohPa] = s.baro;
    output_EFIS[efis::hghpa] = s.unit == fslUnitInHg ? 0 : 1;
    output_EFIS[efis::baromode] = s.std == 1 ? standard : s.mode;
    showEfisLamps({lamp(s.fd), lamp(s.ls), lamp(s.cstr), lamp(s.wpt), lamp(s.vord), lamp(s.ndb),
                   lamp(s.arpt)});
}

void map_FSL() {
    process_FSL(FSL_FCU_SPD_OUT, FSL_FCU_ALT_OUT, FSL_FCU_HDG_OUT, FSL_FCU_VS_OUT,
                FSL_FCU_SPD_MACH_OUT, FSL_FCU_SPD_MAN_OUT, FSL_FCU_SPD_DASH_OUT,
                FSL_FCU_HDG_MAN_OUT, FSL_FCU_HDG_DASH_OUT, FSL_FCU_ALT_MAN_OUT, FSL_FCU_VS_DASH_OUT,
                FSL_FCU_VS_FPA_OUT, FSL_FCU_AP1_OUT, FSL_FCU_AP2_OUT, FSL_FCU_ATHR_OUT,
                FSL_FCU_LOC_OUT, FSL_FCU_EXPED_OUT, FSL_FCU_APPR_OUT, FSL_EFIS_1_FD_OUT,
                FSL_EFIS_2_FD_OUT, FSL_EFIS_1_LS_OUT, FSL_EFIS_2_LS_OUT, FSL_FCU_ALT_INC_OUT,
                FSL_ANN_LT_OUT);
    process_FSL_EFIS(FSL_EFIS_1_BARO_OUT, FSL_EFIS_1_BARO_MODE_OUT, FSL_EFIS_1_BARO_UNIT_OUT,
                     FSL_EFIS_1_BARO_STD_OUT, FSL_EFIS_1_CSTR_OUT, FSL_EFIS_1_WPT_OUT,
                     FSL_EFIS_1_VORD_OUT, FSL_EFIS_1_NDB_OUT, FSL_EFIS_1_ARPT_OUT,
                     FSL_EFIS_1_FD_OUT, FSL_EFIS_1_LS_OUT, FSL_EFIS_2_BARO_OUT,
                     FSL_EFIS_2_BARO_MODE_OUT, FSL_EFIS_2_BARO_UNIT_OUT, FSL_EFIS_2_BARO_STD_OUT,
                     FSL_EFIS_2_CSTR_OUT, FSL_EFIS_2_WPT_OUT, FSL_EFIS_2_VORD_OUT,
                     FSL_EFIS_2_NDB_OUT, FSL_EFIS_2_ARPT_OUT, FSL_EFIS_2_FD_OUT, FSL_EFIS_2_LS_OUT);
}
