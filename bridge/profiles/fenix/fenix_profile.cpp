// The Fenix profile's row and its start state.
#include "bridge/profiles/fenix/fenix.h"

#include "bridge/display/blank_sender.h"
#include "bridge/profiles/kit/side_sync.h"
#include "bridge/sim/dispatch_core.h"

// Its windows can be blank: the blank-window sender, with the Fenix side sync in its idle tasks
// and the knob re-synchronisation in its correction windows; after the sender, the ND selector
// follows a changed selector option.
const Profile fenixProfile{
    "\nFENIX",
    true,
    nullptr,
    fenix_init,
    loop_fenix,
    map_fenix,
    sendblankLCDvalue,
    selectorFollowsOption<kProfileFenix>,
    {efisBothFenix, nullptr, nullptr, nullptr, fenixKnobWindow},
    nullptr,
};

void fenixStartState() {
    FENIX_LOC = FENIX_HDGTRK = FENIX_EXPED = FENIX_SPDDOT = FENIX_ATHR = FENIX_AP2 = 0;
    FENIX_HDGDOT = FENIX_ALTDOT = FENIX_APPR = FENIX_SPDMACH = FENIX_AP1 = 0;
    FENIX_LS1 = FENIX_LS2 = FENIX_FD1 = FENIX_FD2 = FENIX_ALLON = 0;
    FENIX_SPD = FENIX_HDG = FENIX_ALT = FENIX_VS = 0;
    FENIX_ALT_INC = 0;
    FENIX_SPD_DASH = FENIX_HDG_DASH = FENIX_VS_DASH = windowBlank;
    FENIX_EFIS_BARO_HG = FENIX_EFIS_BARO_HPA = FENIX_ECAM_BARO_HG = FENIX_ECAM_BARO_HPA = 0;
    FENIX_EFIS_BARO_STD = FENIX_EFIS_BARO_MODE = FENIX_EFIS_CSTR = FENIX_EFIS_WPT = 0;
    FENIX_EFIS_ARPT = FENIX_EFIS_VORD = FENIX_EFIS_NDB = FENIX_EFIS_NDMODE = 0;
    FENIX_EFIS_NDRANGE = FENIX_EFIS_NAVAID_1 = FENIX_EFIS_NAVAID_2 = 0;
    FENIX_ECAM_BARO_STD = FENIX_ECAM_BARO_MODE = FENIX_ECAM_CSTR = FENIX_ECAM_WPT = 0;
    FENIX_ECAM_ARPT = FENIX_ECAM_VORD = FENIX_ECAM_NDB = FENIX_ECAM_NDMODE = 0;
    FENIX_ECAM_NDRANGE = FENIX_ECAM_NAVAID_1 = FENIX_ECAM_NAVAID_2 = FENIX_ND = 0;
    FENIX_FD_SYNC = FENIX_LS_SYNC = update_vs = update_vs2 = 0;
}
