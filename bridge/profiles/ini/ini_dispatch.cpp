// The iniBuilds dispatch routine: the dispatcher core, the altimeter settings and add-on values
// it stores, and the read requests of its burst.
#include "bridge/display/display_sender.h"
#include "bridge/profiles/ini/ini.h"
#include "bridge/sim/dispatch_core.h"

#include <array>

namespace {

// The altimeter settings, by datum id.
constexpr std::array<Stored, 4> iniVariables{{
    {67, INI_EFIS_BARO_HPA},
    {68, INI_EFIS_BARO_HG},
    {69, INI_ECAM_BARO_HPA},
    {70, INI_ECAM_BARO_HG},
}};

// The add-on values, by area id.  Areas 77 and 114 both tell the heading window's dashes: the
// later message decides.  Area 57, the selected speed, is the core's.
constexpr std::array<Stored, 56> iniAreas{{
    {58, A320v2_ISINMACH},    {59, A320v2_MANAGEDSPD}, {60, A320v2_HDG},
    {61, A320v2_HDGTRK},      {62, A320v2_ALT},        {63, A320v2_ALTINC},
    {64, A320v2_VS},          {65, A320v2_FPA},        {66, A320v2_AP1},
    {67, A320v2_AP2},         {68, A320v2_ATHR},       {69, A320v2_LOC},
    {70, A320v2_EXPED},       {71, A320v2_APPR},       {72, A320v2_FD1},
    {73, A320v2_FD2},         {74, A320v2_LS1},        {75, A320v2_LS2},
    {76, A320v2_TRK},         {77, A320v2_HDGDASH},    {81, A320v2_SPD_dash_update},
    {82, A320v2_ANNLT},       {112, A320v2_SPDDASH},   {113, A320v2_SPDDOT},
    {114, A320v2_HDGDASH},    {115, A320v2_HDGDOT},    {116, A320v2_ALTDOT},
    {117, A320v2_VSDASH},     {144, INI_EFIS_CSTR},    {145, INI_EFIS_WPT},
    {146, INI_EFIS_VORD},     {147, INI_EFIS_NDB},     {148, INI_EFIS_ARPT},
    {149, INI_EFIS_BAROMODE}, {150, INI_EFIS_NDMODE},  {151, INI_EFIS_NDRANGE},
    {152, INI_EFIS_NAVAID1},  {153, INI_EFIS_NAVAID2}, {154, INI_EFIS_HGHPA},
    {155, INI_ECAM_CSTR},     {156, INI_ECAM_WPT},     {157, INI_ECAM_VORD},
    {158, INI_ECAM_NDB},      {159, INI_ECAM_ARPT},    {160, INI_ECAM_BAROMODE},
    {161, INI_ECAM_NDMODE},   {162, INI_ECAM_NDRANGE}, {163, INI_ECAM_NAVAID1},
    {164, INI_ECAM_NAVAID2},  {165, INI_ECAM_HGHPA},   {166, INI_ND},
    {179, INI_BEL_ALT},       {280, INI_VOR1_CP_OUT},  {281, INI_VOR2_CP_OUT},
    {282, INI_VOR1_FO_OUT},   {283, INI_VOR2_FO_OUT},
}};

// The read requests of the iniBuilds burst, by area, in the order they go out: the core's
// answers and the presence check, the FCU, the iniBuilds flag, the FCU window states, both EFIS
// panels, the EXPED lamp and the A350's switches.  The ND selector (166) is not asked for.
constexpr std::array<int, 71> iniBurst{
    277, 19,  46,  47,  48,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,
    70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  118, 112, 113, 114, 115,
    116, 117, 119, 120, 121, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156,
    157, 158, 159, 160, 161, 162, 163, 164, 165, 179, 278, 279, 280, 281, 282, 283, 284};

constexpr DispatchTable iniDispatch{dispatchCoreOf(iniShape, iniBurst), iniVariables, iniAreas};
static_assert(burstFits(iniShape, iniBurst) && storesFit(iniDispatch));

} // namespace

void dispatchRoutineINI(SIMCONNECT_RECV* pData, DWORD cbData, void*) {
    dispatchByTable(pData, cbData, iniDispatch);
}
