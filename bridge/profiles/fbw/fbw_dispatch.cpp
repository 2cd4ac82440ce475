// The two FlyByWire dispatch routines: the dispatcher core, the read-backs each stores and the
// read requests of each burst.  The new routine stores every classic area too (the add-on may
// still set them), but none of the classic simulator variables.
#include "bridge/profiles/fbw/fbw.h"

#include "bridge/sim/dispatch_core.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

// The classic simulator variables, by datum id.
constexpr std::array<Stored, 6> classicVariables{{
    {57, ALT_FBW},
    {62, ISINMACH_FBW},
    {64, FD_FBW},
    {65, FD2_FBW},
    {67, FBW_EFIS_BARO_HPA},
    {68, FBW_EFIS_BARO_HG},
}};

// The classic add-on areas, by area id.  Areas 177 and 178 are asked for but not kept.
constexpr std::array<Stored, 44> classicAreas{{
    {1, SPD_FBW},
    {2, HDG_FBW},
    {3, VS_FBW},
    {4, FPA_FBW},
    {5, AP1_FBW},
    {6, AP2_FBW},
    {7, TRK_FBW},
    {8, ATHR_FBW},
    {9, LOC_FBW},
    {10, APPR_FBW},
    {11, EXPED_FBW},
    {12, SPDDASH_FBW},
    {13, SPDDOT_FBW},
    {14, HDGDASH_FBW},
    {15, HDGDOT_FBW},
    {16, ALTDOT_FBW},
    {17, VSDASH_FBW},
    {22, ALTINC_FBW},
    {38, LS_FBW},
    {39, LS2_FBW},
    {44, ANN_FBW},
    {83, EFIS_BAROMODE_FBW},
    {84, EFIS_BAROSELECTOR_FBW},
    {85, EFIS_NDFILTER_FBW},
    {86, EFIS_NDMODE_FBW},
    {87, EFIS_NDRANGE_FBW},
    {88, EFIS_NAVAID_1_FBW},
    {89, EFIS_NAVAID_2_FBW},
    {124, FBW_ECAM_NDFILTER},
    {125, FBW_ECAM_NDMODE},
    {126, FBW_ECAM_NDRANGE},
    {127, FBW_ECAM_NAVAID_1},
    {128, FBW_ECAM_NAVAID_2},
    {142, FBW_ND},
    {167, FBW_VV1},
    {168, FBW_VV2},
    {169, FBW_A380_LS_CAPT},
    {170, FBW_A380_CSTR_CAPT},
    {171, FBW_A380_ARPT_CAPT},
    {172, FBW_A380_NDFILTER_CAPT},
    {173, FBW_A380_LS_FO},
    {174, FBW_A380_CSTR_FO},
    {175, FBW_A380_ARPT_FO},
    {176, FBW_A380_NDFILTER_FO},
}};

// The new variant's own areas, 180 to 226: the per-side EFIS values (captain's, first
// officer's), then the FCU.
constexpr std::array<Stored, 47> newAreas{{
    {180, FBW_EFIS_L_BARO},     {181, FBW_EFIS_R_BARO},    {182, FBW_EFIS_L_BAROMODE},
    {183, FBW_EFIS_R_BAROMODE}, {184, FBW_EFIS_L_HGHPA},   {185, FBW_EFIS_R_HGHPA},
    {186, FBW_EFIS_L_LS},       {187, FBW_EFIS_R_LS},      {188, FBW_EFIS_L_FD},
    {189, FBW_EFIS_R_FD},       {190, FBW_EFIS_L_CSTR},    {191, FBW_EFIS_R_CSTR},
    {192, FBW_EFIS_L_VOR},      {193, FBW_EFIS_R_VOR},     {194, FBW_EFIS_L_WPT},
    {195, FBW_EFIS_R_WPT},      {196, FBW_EFIS_L_NDB},     {197, FBW_EFIS_R_NDB},
    {198, FBW_EFIS_L_ARPT},     {199, FBW_EFIS_R_ARPT},    {200, FBW_EFIS_L_NDMODE},
    {201, FBW_EFIS_R_NDMODE},   {202, FBW_EFIS_L_NDRANGE}, {203, FBW_EFIS_R_NDRANGE},
    {204, FBW_EFIS_L_NAVAID1},  {205, FBW_EFIS_R_NAVAID1}, {206, FBW_EFIS_L_NAVAID2},
    {207, FBW_EFIS_R_NAVAID2},  {208, FBW_FCU_SPD},        {209, FBW_FCU_SPD_DASH},
    {210, FBW_FCU_SPD_DOT},     {211, FBW_FCU_HDG},        {212, FBW_FCU_HDG_DASH},
    {213, FBW_FCU_HDG_DOT},     {214, FBW_FCU_ALT},        {215, FBW_FCU_ALT_INC},
    {216, FBW_FCU_ALT_DOT},     {217, FBW_FCU_VS},         {218, FBW_FCU_VS_DASH},
    {219, FBW_FCU_LOC},         {220, FBW_FCU_EXPED},      {221, FBW_FCU_APPR},
    {222, FBW_FCU_AP1},         {223, FBW_FCU_AP2},        {224, FBW_FCU_ATHR},
    {225, FBW_FCU_SPD_MACH},    {226, FBW_FCU_HDG_TRK},
}};

template <std::size_t A, std::size_t B>
constexpr std::array<Stored, A + B> joined(const std::array<Stored, A>& a,
                                           const std::array<Stored, B>& b) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Stored, A + B>{(I < A ? a[I] : b[I - A])...};
    }
    (std::make_index_sequence<A + B>{});
}
constexpr auto newRoutineAreas = joined(classicAreas, newAreas);

// The classic burst, in the order the read requests go out: the core's answers, the FCU
// read-backs, the step, LS and annunciator switches, the heartbeat, the presence check, the
// Fenix altitude, both EFIS panels, the ND selector and the A380's switches.
constexpr std::array<int, 53> classicBurst{
    277, 118, 46,  47,  1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13, 14,
    15,  16,  17,  22,  38,  39,  44,  19,  48,  51,  83,  84,  85,  86,  87,  88,  89, 124,
    125, 126, 127, 128, 142, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178};

// The new burst: the core's answers, the annunciator switch, the heartbeat, the presence
// check, then the new areas in ascending order.
constexpr int newFirstArea = 180;
constexpr std::array<int, 54> newBurst = [] {
    std::array<int, 54> burst{277, 118, 46, 47, 44, 19, 48};
    for (std::size_t i = 7; i < burst.size(); ++i)
        burst[i] = newFirstArea + static_cast<int>(i) - 7;
    return burst;
}();

constexpr DispatchTable classicDispatch{dispatchCoreOf(fbwShape, classicBurst), classicVariables,
                                        classicAreas};
constexpr DispatchTable newDispatch{dispatchCoreOf(fbwNewShape, newBurst), {}, newRoutineAreas};
static_assert(burstFits(fbwShape, classicBurst) && storesFit(classicDispatch));
static_assert(burstFits(fbwNewShape, newBurst) && storesFit(newDispatch));
static_assert(newBurst.back() == 226);

} // namespace

void dispatchRoutinefbw(SIMCONNECT_RECV* pData, DWORD cbData, void*) {
    dispatchByTable(pData, cbData, classicDispatch);
}

void dispatchRoutinefbw_new(SIMCONNECT_RECV* pData, DWORD cbData, void*) {
    dispatchByTable(pData, cbData, newDispatch);
}
