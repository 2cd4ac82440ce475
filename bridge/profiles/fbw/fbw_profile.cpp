// The FlyByWire rows, the choice of the variant a pass runs, and the start state.
#include "bridge/profiles/fbw/fbw.h"

#include "bridge/display/display_sender.h"
#include "bridge/panel/panel_link.h"
#include "bridge/profiles/fbw/fbw_build_info.h"
#include "bridge/profiles/kit/side_sync.h"
#include "bridge/profiles/kit/sync_latches.h"
#include "bridge/sim/profile_code.h"

namespace {

// One row of the family: its variant's loop and mapping steps.  Every FlyByWire aircraft gets
// the T.O CONFIG test event released every ten seconds, the side sync of its kind and, after
// the sender, its ND selector brought to a changed selector option.
constexpr Profile fbwRow(Step loop, Step map, const Profile& (*variant)()) {
    return {"\nFBW/HEADWIND/Horizon SIM",
            true,
            nullptr,
            fbw_init,
            loop,
            map,
            sendvalue,
            selectorFollowsOption<kProfileFlyByWire>,
            {efisBothFbw, nullptr, releaseToConfig, nullptr},
            variant};
}

// Without the panel the classic step pumps every aircraft of the family: the new step has
// nothing of its own to do without panel input.
const Profile& variantOfThePass() {
    if (hardwareconnected.load() == 1 && fbwNewVariant()) return fbwNewProfile;
    return fbwClassicProfile;
}

} // namespace

const Profile fbwClassicProfile = fbwRow(loop_fbw, map_fbw, nullptr);
const Profile fbwNewProfile = fbwRow(loop_fbw_new, map_fbw_new, nullptr);
const Profile flyByWireProfile = fbwRow(loop_fbw, map_fbw, variantOfThePass);

void fbwStartState() {
    ALT_FBW = FBW_EFIS_BARO_HPA = FBW_EFIS_BARO_HG = 0;
    ISINMACH_FBW = FD_FBW = FD2_FBW = 0;
    SPD_FBW = HDG_FBW = VS_FBW = FPA_FBW = 0;
    AP1_FBW = AP2_FBW = TRK_FBW = ATHR_FBW = LOC_FBW = APPR_FBW = EXPED_FBW = 0;
    SPDDASH_FBW = SPDDOT_FBW = HDGDASH_FBW = HDGDOT_FBW = ALTDOT_FBW = VSDASH_FBW = 0;
    ALTINC_FBW = LS_FBW = LS2_FBW = ANN_FBW = 0;
    EFIS_BAROMODE_FBW = EFIS_BAROSELECTOR_FBW = EFIS_NDFILTER_FBW = EFIS_NDMODE_FBW = 0;
    EFIS_NDRANGE_FBW = EFIS_NAVAID_1_FBW = EFIS_NAVAID_2_FBW = 0;
    FBW_ECAM_NDFILTER = FBW_ECAM_NDMODE = FBW_ECAM_NDRANGE = 0;
    FBW_ECAM_NAVAID_1 = FBW_ECAM_NAVAID_2 = FBW_ND = FBW_VV1 = FBW_VV2 = 0;
    FBW_A380_LS_CAPT = FBW_A380_CSTR_CAPT = FBW_A380_ARPT_CAPT = FBW_A380_NDFILTER_CAPT = 0;
    FBW_A380_LS_FO = FBW_A380_CSTR_FO = FBW_A380_ARPT_FO = FBW_A380_NDFILTER_FO = 0;
    FBW_EFIS_L_BARO = FBW_EFIS_R_BARO = 0;
    EFIS_L_BARO_FBW = EFIS_R_BARO_FBW = 0;
    FBW_EFIS_L_BAROMODE = FBW_EFIS_R_BAROMODE = FBW_EFIS_L_HGHPA = FBW_EFIS_R_HGHPA = 0;
    FBW_EFIS_L_LS = FBW_EFIS_R_LS = FBW_EFIS_L_FD = FBW_EFIS_R_FD = 0;
    FBW_EFIS_L_CSTR = FBW_EFIS_R_CSTR = FBW_EFIS_L_VOR = FBW_EFIS_R_VOR = 0;
    FBW_EFIS_L_WPT = FBW_EFIS_R_WPT = FBW_EFIS_L_NDB = FBW_EFIS_R_NDB = 0;
    FBW_EFIS_L_ARPT = FBW_EFIS_R_ARPT = FBW_EFIS_L_NDMODE = FBW_EFIS_R_NDMODE = 0;
    FBW_EFIS_L_NDRANGE = FBW_EFIS_R_NDRANGE = FBW_EFIS_L_NAVAID1 = FBW_EFIS_R_NAVAID1 = 0;
    FBW_EFIS_L_NAVAID2 = FBW_EFIS_R_NAVAID2 = 0;
    FBW_FCU_SPD = FBW_FCU_HDG = FBW_FCU_ALT = FBW_FCU_VS = 0;
    FBW_FCU_SPD_DASH = FBW_FCU_SPD_DOT = FBW_FCU_HDG_DASH = FBW_FCU_HDG_DOT = 0;
    FBW_FCU_ALT_INC = FBW_FCU_ALT_DOT = FBW_FCU_VS_DASH = FBW_FCU_LOC = FBW_FCU_EXPED = 0;
    FBW_FCU_APPR = FBW_FCU_AP1 = FBW_FCU_AP2 = FBW_FCU_ATHR = 0;
    FBW_FCU_SPD_MACH = FBW_FCU_HDG_TRK = 0;
    FBW_VV_SYNC = FBW_FD_SYNC = FBW_LS_SYNC = 0;
    FBW_ZOOM = FBW_OANS = FBW_RANGE = 0;
}
