// The iniBuilds set-up and its two mapping steps.
#include "bridge/display/display_records.h"
#include "bridge/display/display_sender.h"
#include "bridge/options/options.h"
#include "bridge/profiles/ini/ini.h"
#include "bridge/profiles/ini/ini_events.h"
#include "bridge/profiles/kit/mapping.h"
#include "bridge/profiles/kit/rounding.h"
#include "bridge/profiles/kit/setup.h"
#include "bridge/sim/dispatch_core.h"
#include "bridge/sim/identification.h"
#include "bridge/sim/sim_commands.h"
#include "bridge/sim/sim_messages.h"

#include <cmath>

namespace {

using namespace ini::ev;

// The EXPED lamp shows the add-on's own EXPED lamp on these.
bool expedFromBelugaLamp() {
    // Must stay the same test as in expedAsExped, so that the lamp follows the function the key
    // operates.
    return ini::isA350() || INI_BEL == 1 || INI_RR == 1;
}

// A speed in knots the window shows: 100 up to 400, rounded down; 0 (nothing) otherwise.
std::int32_t knots(float speed) {
    // 249.9 gives 249, while 99.9, 400 and a Mach number such as 0.78 give 0. A NaN fails both
    // comparisons and also gives 0.
    return speed >= 100 && speed < 400 ? roundToInt(std::floor(speed)) : 0;
}
// Mach x100 for a speed below 1; 0 otherwise.
std::int32_t machHundredths(float speed) {
    // Rounding matters because 0.78 held as a float is slightly less than 0.78; cutting off the
    // fraction would show 77 instead of 78.
    return speed >= 0 && speed < 1 ? roundToInt(static_cast<double>(speed) * 100.0) : 0;
}
// The FPA window: degrees x1000 in steps of 0.1 degree, computed in double so that no add-on
// value can overflow it.
std::int32_t fpaThousandths(float fpa) {
    // Rounding to tenths comes before the scaling, so the result is a multiple of 100: -2.34
    // becomes -23.4, then -23, then -2300.
    return roundToInt(std::round(static_cast<double>(fpa) * 10.0) * 100.0);
}

// The first officer's side brought to the captain's, on every pass while they differ.
void firstOfficerFollows(int captain, int firstOfficer, int onEvent, int offEvent) {
    // Any captain value other than 1 counts as off. Sending stops by itself once the add-on
    // reports both sides equal.
    if (captain != firstOfficer) transmitClientEvent(captain == 1 ? onEvent : offEvent, 0);
}

// Offers the lamp states in the order of the EXPED key's functions: EXPED, flight directors,
// landing system. The two lambdas are handed over uncalled, so a side is brought into line only if
// expedLampFollowing runs one; they capture this call's parameters by reference and must not be
// kept beyond it.
void expedSlot(int exped, int fd1, int fd2, int ls1, int ls2, int altLed) {
    const bool expedLit = expedFromBelugaLamp() ? altLed == 1 : exped == 1;
    expedLampFollowing(
        output[out::exped], {expedLit, fd1 == 1, ls1 == 1},
        [&] { firstOfficerFollows(fd1, fd2, FD2ON, FD2OFF); },
        [&] { firstOfficerFollows(ls1, ls2, LS2ON, LS2OFF); });
}

// Values beyond the panel's ranges are brought back by the aircraft; the event goes again on
// every pass until the add-on reports a value in range.
constexpr int vsLimit = 6000;
// The same limit in two units, degrees for comparing the report and thousandths for the event
// data, so both must change together. The knob limits in ini_input.cpp hold the same 6000 and
// 9900.
constexpr double fpaLimit = 9.9;
constexpr std::int32_t fpaLimitData = 9900;

// A reported -6500 sends -6000. The comparisons are strict, so a value exactly at the limit sends
// nothing and the repetition ends there.
void keepInRange(int vs, float fpa) {
    if (vs < -vsLimit) transmitClientEvent(setVS, -vsLimit);
    if (vs > vsLimit) transmitClientEvent(setVS, vsLimit);
    // 9.9 held as a float is slightly below the double 9.9, so a reported limit does not count as
    // beyond it.
    if (static_cast<double>(fpa) < -fpaLimit) transmitClientEvent(setFPA, -fpaLimitData);
    if (static_cast<double>(fpa) > fpaLimit) transmitClientEvent(setFPA, fpaLimitData);
}

constexpr int lightsTestA350 = 2;
constexpr int lightsTestOthers = 0;
// ini_side_sync.cpp has its own constant for this mode value; keep the two equal.
constexpr int baroStd = 3;

} // namespace

// The aircraft is tested at the time of the call, so its type must be known before the set-up
// runs.
void INI_init() {
    profile_init(iniSetup(ini::isA350()));
}

// Turns one set of add-on values into the panel's output slots, then may send events back to the
// aircraft through expedSlot and keepInRange. It is therefore more than a display step: each call
// can command the simulator.
void process_INI(float spd, int isinmach, int managedspd, int hdg, int trk, int hdgtrk, int alt,
                 int altdot, int altinc, int vs, float fpa, int ap1, int ap2, int athr, int loc,
                 int exped, int appr, int fd1, int fd2, int ls1, int ls2, int hdgdash, int vsdash,
                 float spddash, float hdgdot, int annlt, float preset, int ini_spddot,
                 int ALT_LED) {
    const bool a350 = ini::isA350();
    output[out::allon] = annlt == (a350 ? lightsTestA350 : lightsTestOthers);
    output[out::altinc] = altinc == 1 ? 1000 : 100;
    output[out::alt] = alt;
    output[out::isinmach] = isinmach != 0;
    // On the A350 the speed, heading and altitude dots are held at 0, whatever the add-on reports.
    output[out::spddot] = a350 ? 0 : ini_spddot;
    output[out::spddash] = toInt32Truncated(spddash);
    // Both speed slots are filled on each pass, and the value's size decides which shows: a
    // selected 250 gives 250 and Mach 0, while 0.78 gives 0 and Mach 78. A managed speed takes the
    // preset for knots, but Mach still comes from spd.
    output[out::spd] = knots(managedspd == 0 ? spd : preset);
    output[out::mach] = machHundredths(spd);
    output[out::hdg] = hdgtrk == 1 ? trk : hdg;
    output[out::hdgdash] = hdgdash;
    output[out::hdgdot] = a350 ? 0 : toInt32Truncated(hdgdot);
    output[out::altdot] = a350 ? 0 : altdot;
    output[out::trk] = hdgtrk == 1;
    output[out::vsdash] = vsdash;
    output[out::vs] = vs;
    output[out::fpa] = fpaThousandths(fpa);
    output[out::ap1] = ap1 == 1;
    output[out::ap2] = ap2 == 1;
    output[out::appr] = appr == 1;
    output[out::loc] = loc == 1;
    // Autothrust counts any non-zero value as on, unlike the neighbouring lamps, which need
    // exactly 1.
    output[out::athr] = athr != 0;
    expedSlot(exped, fd1, fd2, ls1, ls2, ALT_LED);
    keepInRange(vs, fpa);
}

void process_ini_efis(int cstr, int wpt, int vord, int ndb, int arpt, int baromode, int hghpa,
                      int cstr2, int wpt2, int vord2, int ndb2, int arpt2, int baromode2,
                      int hghpa2, int fd1, int fd2, int ls1, int ls2, float baroHg, float baroHpa,
                      float baroHg2, float baroHpa2) {
    // Filled by position below, so the field order must match both initialisers.
    struct Side {
        float hg, hpa;
        int mode, unit, fd, ls, cstr, wpt, vord, ndb, arpt;
    };
    // The A350's first officer shows the captain's flight director.
    const int foFd = ini::isA350() ? fd1 : fd2;
    // The status is read once and picks a whole side, so the values of one pass never mix sides.
    // Any status other than 2 shows the captain's.
    const Side s =
        efis_c_status.load() == 2
            ? Side{baroHg2, baroHpa2, baromode2, hghpa2, foFd, ls2, cstr2, wpt2, vord2, ndb2, arpt2}
            : Side{baroHg, baroHpa, baromode, hghpa, fd1, ls1, cstr, wpt, vord, ndb, arpt};
    // inHg is cut down to hundredths, 29.927 giving 2992, while hPa goes to the nearest whole
    // number, 1013.25 giving 1013.
    const float hgHundredths = s.hg * 100.0f;
    output_EFIS[efis::baroHg] = roundToInt(std::floor(hgHundredths));
    output_EFIS[efis::barohPa] = roundToInt(s.hpa);
    output_EFIS[efis::hghpa] = s.unit;
    output_EFIS[efis::baromode] = s.mode == baroStd ? 2 : 1;
    showEfisLamps({s.fd, s.ls, s.cstr, s.wpt, s.vord, s.ndb, s.arpt});
}

void map_INI() {
    // Nearly all arguments are plain numbers matched by position, so the compiler will not notice
    // two swapped ones.
    process_INI(A320v2_SPD, A320v2_ISINMACH, A320v2_MANAGEDSPD, A320v2_HDG, A320v2_TRK,
                A320v2_HDGTRK, A320v2_ALT, A320v2_ALTDOT, A320v2_ALTINC, A320v2_VS, A320v2_FPA,
                A320v2_AP1, A320v2_AP2, A320v2_ATHR, A320v2_LOC, A320v2_EXPED, A320v2_APPR,
                A320v2_FD1, A320v2_FD2, A320v2_LS1, A320v2_LS2, A320v2_HDGDASH, A320v2_VSDASH,
                A320v2_SPDDASH, static_cast<float>(A320v2_HDGDOT), A320v2_ANNLT,
                A320v2_SPD_dash_update, A320v2_SPDDOT, INI_BEL_ALT);
    // The captain's values (EFIS) come before the first officer's (ECAM), also in the four baro
    // settings at the end.
    process_ini_efis(INI_EFIS_CSTR, INI_EFIS_WPT, INI_EFIS_VORD, INI_EFIS_NDB, INI_EFIS_ARPT,
                     INI_EFIS_BAROMODE, INI_EFIS_HGHPA, INI_ECAM_CSTR, INI_ECAM_WPT, INI_ECAM_VORD,
                     INI_ECAM_NDB, INI_ECAM_ARPT, INI_ECAM_BAROMODE, INI_ECAM_HGHPA, A320v2_FD1,
                     A320v2_FD2, A320v2_LS1, A320v2_LS2, INI_EFIS_BARO_HG, INI_EFIS_BARO_HPA,
                     INI_ECAM_BARO_HG, INI_ECAM_BARO_HPA);
}
