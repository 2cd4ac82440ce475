// The FSLabs profile's row and its start state.
#include "bridge/profiles/fsl/fsl.h"

#include "bridge/display/display_sender.h"

// The FCU sender, with the FSLabs side sync in its idle tasks and the knob re-synchronisation
// before the gates reopen.
const Profile fslProfile{
    "\nFSL",   true,     nullptr,
    FSL_init,  loop_FSL, map_FSL,
    sendvalue, nullptr,  {efisBothFsl, FSL_brute_force, nullptr, nullptr},
    nullptr,
};

// Puts every read-back declared in fsl_values.h back to its initial zero. The list is kept by
// hand, so a read-back added there needs its place here too; the sync latches and knob differences
// stay as they are.
void fslStartState() {
    FSL_FCU_SPD_OUT = FSL_FCU_SPD_MAN_OUT = FSL_FCU_SPD_DASH_OUT = FSL_FCU_SPD_MACH_OUT = 0;
    FSL_FCU_HDG_OUT = FSL_FCU_HDG_MAN_OUT = FSL_FCU_HDG_DASH_OUT = 0;
    FSL_FCU_ALT_OUT = FSL_FCU_ALT_MAN_OUT = 0;
    FSL_FCU_VS_OUT = FSL_FCU_VS_DASH_OUT = FSL_FCU_VS_FPA_OUT = FSL_ANN_LT_OUT = 0;
    // Level 0 is below fslLitLevel (45), so these lamps count as dark.
    FSL_FCU_AP1_OUT = FSL_FCU_AP2_OUT = FSL_FCU_LOC_OUT = FSL_FCU_ATHR_OUT = 0;
    // An ALT step of 0 makes process_FSL show 100, not 1000.
    FSL_FCU_EXPED_OUT = FSL_FCU_APPR_OUT = FSL_FCU_ALT_INC_OUT = 0;
    // Unit 0 reads as hPa, since only 1 means inHg.
    FSL_EFIS_1_BARO_OUT = FSL_EFIS_1_BARO_UNIT_OUT = FSL_EFIS_1_BARO_STD_OUT = 0;
    FSL_EFIS_1_BARO_MODE_OUT = FSL_EFIS_1_CSTR_OUT = FSL_EFIS_1_WPT_OUT = 0;
    FSL_EFIS_1_VORD_OUT = FSL_EFIS_1_NDB_OUT = FSL_EFIS_1_ARPT_OUT = 0;
    FSL_EFIS_1_FD_OUT = FSL_EFIS_1_LS_OUT = FSL_EFIS_1_RANGE_OUT = FSL_EFIS_1_MODE_OUT = 0;
    FSL_EFIS_1_ADF1_OUT = FSL_EFIS_1_ADF2_OUT = 0;
    // With both sides equal again, efisBothFsl finds no difference and presses nothing.
    FSL_EFIS_2_BARO_OUT = FSL_EFIS_2_BARO_UNIT_OUT = FSL_EFIS_2_BARO_STD_OUT = 0;
    FSL_EFIS_2_BARO_MODE_OUT = FSL_EFIS_2_CSTR_OUT = FSL_EFIS_2_WPT_OUT = 0;
    FSL_EFIS_2_VORD_OUT = FSL_EFIS_2_NDB_OUT = FSL_EFIS_2_ARPT_OUT = 0;
    FSL_EFIS_2_FD_OUT = FSL_EFIS_2_LS_OUT = FSL_EFIS_2_RANGE_OUT = FSL_EFIS_2_MODE_OUT = 0;
    FSL_EFIS_2_ADF1_OUT = FSL_EFIS_2_ADF2_OUT = 0;
}
