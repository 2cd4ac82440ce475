// The iniBuilds profile's row and its start state.
#include "bridge/display/display_sender.h"
#include "bridge/profiles/ini/ini.h"
#include "bridge/sim/identification.h"

// Ties the iniBuilds set-up, loop step, mapping and side sync into one profile row, and holds the
// A350 test that the other iniBuilds code branches on. It also owns the zoom and range variables.
// The row's leaveZoom clears ZOOM alone, while iniStartState clears all three together with the
// add-on's stored values.
int ZOOM = 0;
int prev_INI_range = 0;
int temp_INI_range = 0;

namespace {

// A change to the iniBuilds profile starts outside the A350's ND zoom.
void leaveZoom() {
    ZOOM = 0;
}

} // namespace

bool ini::isA350() {
    // Read afresh on each call, so two calls in one pass can differ if the aircraft changes
    // between them.
    return acf.load() == 6;
}

const Profile iniProfile{
    "\nINIBUILDS", true,     leaveZoom,
    INI_init,      loop_INI, map_INI,
    sendvalue,     nullptr,  {efisBothIni, nullptr, nullptr, nullptr},
    nullptr,
};

// Leaves out the selected speed and the managed-speed preset, which belong to other modules.
void iniStartState() {
    INI_EFIS_BARO_HPA = INI_EFIS_BARO_HG = INI_ECAM_BARO_HPA = INI_ECAM_BARO_HG = 0;
    A320v2_ISINMACH = A320v2_MANAGEDSPD = A320v2_HDG = A320v2_HDGTRK = A320v2_ALT = 0;
    A320v2_ALTINC = A320v2_VS = A320v2_AP1 = A320v2_AP2 = A320v2_ATHR = A320v2_LOC = 0;
    A320v2_EXPED = A320v2_APPR = A320v2_FD1 = A320v2_FD2 = A320v2_LS1 = A320v2_LS2 = 0;
    A320v2_TRK = A320v2_HDGDASH = A320v2_ANNLT = A320v2_SPDDOT = A320v2_HDGDOT = 0;
    A320v2_ALTDOT = A320v2_VSDASH = 0;
    A320v2_FPA = A320v2_SPDDASH = 0;
    INI_EFIS_CSTR = INI_EFIS_WPT = INI_EFIS_VORD = INI_EFIS_NDB = INI_EFIS_ARPT = 0;
    INI_EFIS_BAROMODE = INI_EFIS_NDMODE = INI_EFIS_NDRANGE = INI_EFIS_NAVAID1 = 0;
    INI_EFIS_NAVAID2 = INI_EFIS_HGHPA = 0;
    INI_ECAM_CSTR = INI_ECAM_WPT = INI_ECAM_VORD = INI_ECAM_NDB = INI_ECAM_ARPT = 0;
    INI_ECAM_BAROMODE = INI_ECAM_NDMODE = INI_ECAM_NDRANGE = INI_ECAM_NAVAID1 = 0;
    INI_ECAM_NAVAID2 = INI_ECAM_HGHPA = 0;
    INI_ND = INI_BEL_ALT = 0;
    INI_VOR1_CP_OUT = INI_VOR2_CP_OUT = INI_VOR1_FO_OUT = INI_VOR2_FO_OUT = 0;
    ZOOM = prev_INI_range = temp_INI_range = 0;
}
