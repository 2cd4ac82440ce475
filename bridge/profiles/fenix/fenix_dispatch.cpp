// The Fenix dispatch routine: the dispatcher core, the Fenix read-backs it stores and the read
// requests of its burst.
#include "bridge/profiles/fenix/fenix.h"

#include "bridge/sim/dispatch_core.h"

#include <array>

namespace {

// The Fenix areas, by area id; area 51, the selected altitude, is the core's.
constexpr std::array<Stored, 50> fenixAreas{{
    {26, FENIX_LOC},
    {27, FENIX_HDGTRK},
    {28, FENIX_EXPED},
    {29, FENIX_SPDDOT},
    {30, FENIX_ATHR},
    {31, FENIX_AP2},
    {32, FENIX_HDGDOT},
    {33, FENIX_ALTDOT},
    {34, FENIX_APPR},
    {35, FENIX_SPDMACH},
    {36, FENIX_AP1},
    {40, FENIX_LS1},
    {41, FENIX_LS2},
    {42, FENIX_FD1},
    {43, FENIX_FD2},
    {45, FENIX_ALLON},
    {49, FENIX_SPD},
    {50, FENIX_HDG},
    {52, FENIX_VS},
    {53, FENIX_ALT_INC},
    {54, FENIX_SPD_DASH},
    {55, FENIX_HDG_DASH},
    {56, FENIX_VS_DASH},
    {99, FENIX_EFIS_BARO_HG},
    {100, FENIX_EFIS_BARO_HPA},
    {101, FENIX_EFIS_BARO_STD},
    {102, FENIX_EFIS_BARO_MODE},
    {103, FENIX_EFIS_CSTR},
    {104, FENIX_EFIS_WPT},
    {105, FENIX_EFIS_ARPT},
    {106, FENIX_EFIS_VORD},
    {107, FENIX_EFIS_NDB},
    {108, FENIX_EFIS_NDMODE},
    {109, FENIX_EFIS_NDRANGE},
    {110, FENIX_EFIS_NAVAID_1},
    {111, FENIX_EFIS_NAVAID_2},
    {129, FENIX_ECAM_BARO_HG},
    {130, FENIX_ECAM_BARO_HPA},
    {131, FENIX_ECAM_BARO_STD},
    {132, FENIX_ECAM_BARO_MODE},
    {133, FENIX_ECAM_CSTR},
    {134, FENIX_ECAM_WPT},
    {135, FENIX_ECAM_ARPT},
    {136, FENIX_ECAM_VORD},
    {137, FENIX_ECAM_NDB},
    {138, FENIX_ECAM_NDMODE},
    {139, FENIX_ECAM_NDRANGE},
    {140, FENIX_ECAM_NAVAID_1},
    {141, FENIX_ECAM_NAVAID_2},
    {143, FENIX_ND},
}};

// The read requests of the Fenix burst, by area, in the order they go out: the core's answers,
// the FCU lights, FD and LS, the annunciator switch, the presence check, the FCU values, both
// EFIS panels and the ND selector.
constexpr std::array<int, 57> fenixBurst{
    277, 118, 19,  46,  47,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  40,  41,  42,
    43,  45,  48,  49,  50,  51,  52,  53,  54,  55,  56,  99,  100, 101, 102, 103, 104, 105, 106,
    107, 108, 109, 110, 111, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 143};

constexpr DispatchTable fenixDispatch{dispatchCoreOf(fenixShape, fenixBurst), {}, fenixAreas};
static_assert(burstFits(fenixShape, fenixBurst) && storesFit(fenixDispatch));

} // namespace

void dispatchRoutinefenix(SIMCONNECT_RECV* pData, DWORD cbData, void*) {
    dispatchByTable(pData, cbData, fenixDispatch);
}
