// The FlyByWire set-up and the mapping steps of both variants.  The FCU mapping is one set of
// rules with the variant's differences as parameters: the classic variant switches a window's
// mode only once its value has the new mode's form and knows the A380; the new one follows the
// mode read-backs at once and syncs the sides with the add-on's own events.
#include "bridge/profiles/fbw/fbw.h"

#include "bridge/display/display_records.h"
#include "bridge/options/options.h"
#include "bridge/profiles/fbw/fbw_aircraft.h"
#include "bridge/profiles/fbw/fbw_build_info.h"
#include "bridge/profiles/kit/mapping.h"
#include "bridge/profiles/kit/rounding.h"
#include "bridge/profiles/kit/setup.h"
#include "bridge/profiles/kit/sync_latches.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/sim_commands.h"

#include <algorithm>

namespace {

namespace cat = sky::catalogue;

constexpr int TOGGLE_FLIGHT_DIRECTOR = cat::eventId(322, "TOGGLE_FLIGHT_DIRECTOR");
constexpr int LS2 = cat::eventId(327, "Korventhal-lvar_access.LS2");
constexpr int EVENT_FBW_VV2 = cat::eventId(627, "EVENT_FBW_VV2");
constexpr int EVENT_FBW_380_LS_SYNC = cat::eventId(644, "EVENT_FBW_380_LS_SYNC");
constexpr int EVENT_FBW_EFIS_SYNC_FD = cat::eventId(733, "EVENT_FBW_EFIS_SYNC_FD");
constexpr int EVENT_FBW_EFIS_SYNC_LS = cat::eventId(734, "EVENT_FBW_EFIS_SYNC_LS");

// ---- EFIS ----------------------------------------------------------------------------------

bool firstOfficersSide() {
    return efis_c_status.load() == 2;
}

// Lights the lamp of a map filter code of `kind` and darkens the kind's others; a code the
// kind does not speak leaves every lamp as it was.
void showFilter(FbwKind kind, int code) {
    const auto lit = std::find_if(filterLamps.begin(), filterLamps.end(), [&](const FilterLamp& f) {
        return f.codeOn(kind) != noFilterCode && f.codeOn(kind) == code;
    });
    if (code != 0 && lit == filterLamps.end()) return;
    for (auto f = filterLamps.begin(); f != filterLamps.end(); ++f)
        if (f->codeOn(kind) != noFilterCode) output_EFIS[f->lamp] = f == lit ? 1 : 0;
}

// ---- FCU -----------------------------------------------------------------------------------

struct FcuInputs {
    float spd, alt, hdg, vs, fpa;
    int athr, loc, appr, isinmach, altdot, spddot, hdgdot, fd, fd2, ap1, ap2, trk, altinc, spddash,
        hdgdash, vsdash, ls, ls2, ann, exped, a380_ls1, a380_ls2, vv1, vv2;
};

// Where the variants differ.
struct FcuRules {
    bool modeInterlocks;                   // a mode shows once the value has its form
    bool a380Rules;                        // the A380's dots, EXPED lamp and syncs
    int (*altStep)(int altinc);            // the step switch read-back as feet
    void (*exped)(const FcuInputs&, bool); // EXPED lamp and side sync (A380 or not)
};

void event(int id, std::int32_t data = 0) {
    transmitClientEvent(id, data);
}

// The A380 has no EXPED lamp: its EXPED function keeps the first officer's velocity vector in
// line instead, and its LS function follows the A380's own LS read-backs.
void classicExped(const FcuInputs& in, bool a380) {
    const bool ls1 = a380 ? in.a380_ls1 == 1 : in.ls == 1;
    expedLampFollowing(
        output[out::exped], {!a380 && in.exped == 1, in.fd == 1, ls1},
        [&] {
            if (a380)
                syncOnce(in.vv1 != in.vv2, FBW_VV_SYNC, [&] { event(EVENT_FBW_VV2, in.vv1 == 1); });
        },
        [&] {
            syncOnce(in.fd != in.fd2, FBW_FD_SYNC, [&] {
                // Toggled twice while the captain's is on, so that only the other side moves.
                event(TOGGLE_FLIGHT_DIRECTOR);
                if (in.fd != 0) event(TOGGLE_FLIGHT_DIRECTOR);
            });
        },
        [&] {
            if (a380)
                syncOnce(in.a380_ls1 != in.a380_ls2, FBW_LS_SYNC,
                         [] { event(EVENT_FBW_380_LS_SYNC); });
            else
                syncOnce(in.ls != in.ls2, FBW_LS_SYNC, [] { event(LS2); });
        });
}

void newExped(const FcuInputs& in, bool) {
    expedLampFollowing(
        output[out::exped], {in.exped == 1, in.fd == 1, in.ls == 1},
        [&] { syncOnce(in.fd != in.fd2, FBW_FD_SYNC, [] { event(EVENT_FBW_EFIS_SYNC_FD); }); },
        [&] { syncOnce(in.ls != in.ls2, FBW_LS_SYNC, [] { event(EVENT_FBW_EFIS_SYNC_LS); }); });
}

int stepAsReceived(int altinc) {
    return altinc;
}
int stepFromFlag(int altinc) {
    return altinc == 1 ? 1000 : 100;
}

constexpr FcuRules classicRules{true, true, stepAsReceived, classicExped};
constexpr FcuRules newRules{false, false, stepFromFlag, newExped};

// The speed window goes to knots once the speed is a knots value (or there is none), to Mach
// once it is a Mach number.
void machModeInterlocked(int isinmach, float spd) {
    if (isinmach == 0) {
        if (spd >= 100 || spd == -1) output[out::isinmach] = 0;
    } else if (spd < 1) {
        output[out::isinmach] = 1;
    }
}

// TRK/FPA shows once the V/S is 0, HDG/V-S once the FPA is 0.
void trackModeInterlocked(int trk) {
    if (trk == 1 && output[out::vs] == 0) output[out::trk] = 1;
    if (trk == 0 && output[out::fpa] == 0) output[out::trk] = 0;
}

void oneZero(out::Slot slot, int value) {
    if (value == 1)
        output[slot] = 1;
    else if (value == 0)
        output[slot] = 0;
}

void mapFcu(const FcuInputs& in, const FcuRules& rules) {
    const bool a380 = rules.a380Rules && FBW_380 == 1;
    output[out::spd] = in.spd >= 100 && in.spd < 1000 ? roundToInt(in.spd) : 0;
    output[out::mach] = in.spd >= 0 && in.spd < 1 ? roundToInt(in.spd * 100.0f) : 0;
    output[out::hdg] = roundToInt(in.hdg);
    output[out::alt] = roundToInt(in.alt);
    if (in.vs >= -9900 && in.vs <= 9900) output[out::vs] = roundToInt(in.vs);
    if (in.fpa >= -9.9f && in.fpa <= 9.9f) output[out::fpa] = roundToInt(in.fpa * 1000.0f);
    output[out::spddash] = in.spddash != 0;
    output[out::hdgdash] = in.hdgdash == 1;
    if (rules.modeInterlocks)
        machModeInterlocked(in.isinmach, in.spd);
    else
        output[out::isinmach] = in.isinmach != 0;
    if (a380) {
        output[out::spddot] = output[out::hdgdot] = output[out::altdot] = 0;
    } else {
        output[out::spddot] = in.spddot == 1;
        output[out::hdgdot] = in.hdgdot == 1;
        oneZero(out::altdot, in.altdot);
    }
    output[out::vsdash] = in.vsdash != 0;
    if (rules.modeInterlocks)
        trackModeInterlocked(in.trk);
    else
        oneZero(out::trk, in.trk);
    output[out::ap1] = in.ap1 == 1;
    output[out::ap2] = in.ap2 == 1;
    output[out::appr] = in.appr == 1;
    output[out::loc] = in.loc == 1;
    output[out::athr] = in.athr != 0;
    rules.exped(in, a380);
    output[out::altinc] = rules.altStep(in.altinc);
    output[out::allon] = in.ann == 0; // the annunciator switch at lights test
}

} // namespace

void fbw_init() {
    profile_init(fbwSetup(fbwNewVariant(), FBW_380 != 0));
}

void process_fbw_EFIS(float baroHg, float barohPa, int baromode, int baroselector, int ndfilter,
                      int fd, int ls, int ECAM_NDFILTER, int FD2, int LS2, int a380_ls1,
                      int a380_ls2, int a380_CSTR, int a380_ARPT, int a380_CSTR_FO,
                      int a380_ARPT_FO, int a380_NDFILTER, int a380_NDFILTER_FO) {
    // The captain's baro on both sides.
    output_EFIS[efis::baroHg] = roundToInt(baroHg * 100.0f);
    output_EFIS[efis::barohPa] = roundToInt(barohPa);
    output_EFIS[efis::hghpa] = baroselector;
    output_EFIS[efis::baromode] = baromode;
    const bool fo = firstOfficersSide();
    const FbwKind kind = fbwKind();
    output_EFIS[efis::fd] = fo ? FD2 : fd;
    if (kind == FbwKind::A380) {
        output_EFIS[efis::ls] = fo ? a380_ls2 : a380_ls1;
        output_EFIS[efis::cstr] = fo ? a380_CSTR_FO : a380_CSTR;
        output_EFIS[efis::arpt] = fo ? a380_ARPT_FO : a380_ARPT;
        showFilter(kind, fo ? a380_NDFILTER_FO : a380_NDFILTER);
    } else {
        output_EFIS[efis::ls] = fo ? LS2 : ls;
        showFilter(kind, fo ? ECAM_NDFILTER : ndfilter);
    }
}

void process_fbw(float spd, float alt, float hdg, float vs, float fpa, int athr, int loc, int appr,
                 int isinmach, int altdot, int spddot, int hdgdot, int fd, int fd2, int ap1,
                 int ap2, int trk, int altinc, int spddash, int hdgdash, int vsdash, int ls,
                 int ls2, int ann, int exped, int a380_ls1, int a380_ls2, int vv1, int vv2) {
    mapFcu({spd,    alt,    hdg, vs,  fpa,   athr,     loc,      appr,   isinmach, altdot,
            spddot, hdgdot, fd,  fd2, ap1,   ap2,      trk,      altinc, spddash,  hdgdash,
            vsdash, ls,     ls2, ann, exped, a380_ls1, a380_ls2, vv1,    vv2},
           classicRules);
}

void process_fbw_EFIS_new(float BARO_L, int BAROMODE_L, int HGHPA_L, float BARO_R, int BAROMODE_R,
                          int HGHPA_R, int CSTR_L, int WPT_L, int VOR_L, int NDB_L, int ARPT_L,
                          int CSTR_R, int WPT_R, int VOR_R, int NDB_R, int ARPT_R, int fd, int ls,
                          int fd2, int ls2, int, int, int, int, int, int, int, int) {
    struct Side {
        float baro;
        int mode, unit, cstr, wpt, vor, ndb, arpt, fd, ls;
    };
    const Side s =
        firstOfficersSide()
            ? Side{BARO_R, BAROMODE_R, HGHPA_R, CSTR_R, WPT_R, VOR_R, NDB_R, ARPT_R, fd2, ls2}
            : Side{BARO_L, BAROMODE_L, HGHPA_L, CSTR_L, WPT_L, VOR_L, NDB_L, ARPT_L, fd, ls};
    // One baro value: hPa above 100, else inHg; the other unit's slot keeps its value.
    if (s.baro > 100)
        output_EFIS[efis::barohPa] = roundToInt(s.baro);
    else
        output_EFIS[efis::baroHg] = roundToInt(s.baro * 100.0f);
    // Unit 1 hPa, 2 inHg; anything else shows no number.
    output_EFIS[efis::hghpa] = s.unit == 1 ? 1 : s.unit == 2 ? 0 : -1;
    // Mode 1 and 2 show a number; anything else is STD.
    output_EFIS[efis::baromode] = s.mode == 1 ? 1 : s.mode == 2 ? 0 : 2;
    showEfisLamps({s.fd, s.ls, s.cstr, s.wpt, s.vor, s.ndb, s.arpt});
}

void process_fbw_new(float spd, float alt, float hdg, float vs, float fpa, int athr, int loc,
                     int appr, int isinmach, int altdot, int spddot, int hdgdot, int fd, int fd2,
                     int ap1, int ap2, int trk, int altinc, int spddash, int hdgdash, int vsdash,
                     int ls, int ls2, int ann, int exped, int a380_ls1, int a380_ls2, int vv1,
                     int vv2) {
    // `vs` and `fpa` carry one value: an FPA (within 9.9) fills both slots, a V/S only its own,
    // which the classic range rules already do.
    mapFcu({spd,    alt,    hdg, vs,  fpa,   athr,     loc,      appr,   isinmach, altdot,
            spddot, hdgdot, fd,  fd2, ap1,   ap2,      trk,      altinc, spddash,  hdgdash,
            vsdash, ls,     ls2, ann, exped, a380_ls1, a380_ls2, vv1,    vv2},
           newRules);
}

void map_fbw() {
    process_fbw_EFIS(FBW_EFIS_BARO_HG, FBW_EFIS_BARO_HPA, EFIS_BAROMODE_FBW, EFIS_BAROSELECTOR_FBW,
                     EFIS_NDFILTER_FBW, FD_FBW, LS_FBW, FBW_ECAM_NDFILTER, FD2_FBW, LS2_FBW,
                     FBW_A380_LS_CAPT, FBW_A380_LS_FO, FBW_A380_CSTR_CAPT, FBW_A380_ARPT_CAPT,
                     FBW_A380_CSTR_FO, FBW_A380_ARPT_FO, FBW_A380_NDFILTER_CAPT,
                     FBW_A380_NDFILTER_FO);
    process_fbw(SPD_FBW, ALT_FBW, HDG_FBW, VS_FBW, FPA_FBW, ATHR_FBW, LOC_FBW, APPR_FBW,
                ISINMACH_FBW, ALTDOT_FBW, SPDDOT_FBW, HDGDOT_FBW, FD_FBW, FD2_FBW, AP1_FBW, AP2_FBW,
                TRK_FBW, ALTINC_FBW, SPDDASH_FBW, HDGDASH_FBW, VSDASH_FBW, LS_FBW, LS2_FBW, ANN_FBW,
                EXPED_FBW, FBW_A380_LS_CAPT, FBW_A380_LS_FO, FBW_VV1, FBW_VV2);
}

void map_fbw_new() {
    process_fbw_EFIS_new(
        FBW_EFIS_L_BARO, FBW_EFIS_L_BAROMODE, FBW_EFIS_L_HGHPA, FBW_EFIS_R_BARO,
        FBW_EFIS_R_BAROMODE, FBW_EFIS_R_HGHPA, FBW_EFIS_L_CSTR, FBW_EFIS_L_WPT, FBW_EFIS_L_VOR,
        FBW_EFIS_L_NDB, FBW_EFIS_L_ARPT, FBW_EFIS_R_CSTR, FBW_EFIS_R_WPT, FBW_EFIS_R_VOR,
        FBW_EFIS_R_NDB, FBW_EFIS_R_ARPT, FBW_EFIS_L_FD, FBW_EFIS_L_LS, FBW_EFIS_R_FD, FBW_EFIS_R_LS,
        FBW_A380_LS_CAPT, FBW_A380_LS_FO, FBW_A380_CSTR_CAPT, FBW_A380_ARPT_CAPT, FBW_A380_CSTR_FO,
        FBW_A380_ARPT_FO, FBW_A380_NDFILTER_CAPT, FBW_A380_NDFILTER_FO);
    process_fbw_new(FBW_FCU_SPD, FBW_FCU_ALT, FBW_FCU_HDG, FBW_FCU_VS, FBW_FCU_VS, FBW_FCU_ATHR,
                    FBW_FCU_LOC, FBW_FCU_APPR, FBW_FCU_SPD_MACH, FBW_FCU_ALT_DOT, FBW_FCU_SPD_DOT,
                    FBW_FCU_HDG_DOT, FBW_EFIS_L_FD, FBW_EFIS_R_FD, FBW_FCU_AP1, FBW_FCU_AP2,
                    FBW_FCU_HDG_TRK, FBW_FCU_ALT_INC, FBW_FCU_SPD_DASH, FBW_FCU_HDG_DASH,
                    FBW_FCU_VS_DASH, FBW_EFIS_L_LS, FBW_EFIS_R_LS, ANN_FBW, FBW_FCU_EXPED,
                    FBW_A380_LS_CAPT, FBW_A380_LS_FO, FBW_VV1, FBW_VV2);
}
