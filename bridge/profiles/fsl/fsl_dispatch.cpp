// The FSLabs dispatch routine: the dispatcher core, the FSLabs read-backs it stores and the read
// requests of its burst.
#include "bridge/profiles/fsl/fsl.h"

#include "bridge/sim/dispatch_core.h"

#include <array>

namespace {

// The FSLabs areas, by area id: the FCU, then the captain's EFIS panel, then the first
// officer's.
constexpr std::array<Stored, 50> fslAreas{{
    {227, FSL_FCU_SPD_OUT},          {228, FSL_FCU_SPD_MAN_OUT},
    {229, FSL_FCU_SPD_DASH_OUT},     {230, FSL_FCU_SPD_MACH_OUT},
    {231, FSL_FCU_HDG_OUT},          {232, FSL_FCU_HDG_MAN_OUT},
    {233, FSL_FCU_HDG_DASH_OUT},     {234, FSL_FCU_ALT_OUT},
    {235, FSL_FCU_ALT_MAN_OUT},      {236, FSL_FCU_VS_OUT},
    {237, FSL_FCU_VS_DASH_OUT},      {238, FSL_FCU_VS_FPA_OUT},
    {239, FSL_ANN_LT_OUT},           {240, FSL_FCU_AP1_OUT},
    {241, FSL_FCU_AP2_OUT},          {242, FSL_FCU_LOC_OUT},
    {243, FSL_FCU_ATHR_OUT},         {244, FSL_FCU_EXPED_OUT},
    {245, FSL_FCU_APPR_OUT},         {246, FSL_FCU_ALT_INC_OUT},
    {247, FSL_EFIS_1_BARO_OUT},      {248, FSL_EFIS_1_BARO_UNIT_OUT},
    {249, FSL_EFIS_1_BARO_STD_OUT},  {250, FSL_EFIS_1_BARO_MODE_OUT},
    {251, FSL_EFIS_1_CSTR_OUT},      {252, FSL_EFIS_1_WPT_OUT},
    {253, FSL_EFIS_1_VORD_OUT},      {254, FSL_EFIS_1_NDB_OUT},
    {255, FSL_EFIS_1_ARPT_OUT},      {256, FSL_EFIS_1_FD_OUT},
    {257, FSL_EFIS_1_LS_OUT},        {258, FSL_EFIS_1_RANGE_OUT},
    {259, FSL_EFIS_1_MODE_OUT},      {260, FSL_EFIS_1_ADF1_OUT},
    {261, FSL_EFIS_1_ADF2_OUT},      {262, FSL_EFIS_2_BARO_OUT},
    {263, FSL_EFIS_2_BARO_UNIT_OUT}, {264, FSL_EFIS_2_BARO_STD_OUT},
    {265, FSL_EFIS_2_BARO_MODE_OUT}, {266, FSL_EFIS_2_CSTR_OUT},
    {267, FSL_EFIS_2_WPT_OUT},       {268, FSL_EFIS_2_VORD_OUT},
    {269, FSL_EFIS_2_NDB_OUT},       {270, FSL_EFIS_2_ARPT_OUT},
    {271, FSL_EFIS_2_FD_OUT},        {272, FSL_EFIS_2_LS_OUT},
    {273, FSL_EFIS_2_RANGE_OUT},     {274, FSL_EFIS_2_MODE_OUT},
    {275, FSL_EFIS_2_ADF1_OUT},      {276, FSL_EFIS_2_ADF2_OUT},
}};

// The read requests of the FSLabs burst, by area, in the order they go out: the core's
// answers (FSLabs state, iniBuilds, presence check, Fenix altitude, heartbeat, iniBuilds
// speed), then every FSLabs read-back in area order.
constexpr std::array<int, 56> fslBurst = [] {
    std::array<int, 56> burst{277, 118, 48, 51, 19, 57};
    for (std::size_t i = 6; i < burst.size(); ++i) burst[i] = 227 + static_cast<int>(i - 6);
    return burst;
}();

constexpr DispatchTable fslDispatch{dispatchCoreOf(fslShape, fslBurst), {}, fslAreas};
static_assert(burstFits(fslShape, fslBurst) && storesFit(fslDispatch));
static_assert(fslBurst.back() == 276 && fslAreas.back().id() == 276);

} // namespace

void dispatchRoutineFSL(SIMCONNECT_RECV* pData, DWORD cbData, void*) {
    dispatchByTable(pData, cbData, fslDispatch);
}
