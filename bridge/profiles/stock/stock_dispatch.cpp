// The stock profile's dispatch routine as a table: the dispatcher core with the stock burst,
// the stock values it stores and the answers to the profile's own LOC and APPR requests.
#include "bridge/profiles/stock/stock.h"

#include "bridge/sim/dispatch_core.h"
#include "bridge/sim/sim_commands.h"
#include "bridge/sim/sim_messages.h"

#include <array>
#include <cstring>

namespace {

namespace cat = sky::catalogue;

// 1 when the title names the A340 (the LVFR A340 has no ND zoom).
void titleNames340(const char* title) {
    LVFR_340 = std::strstr(title, "340") != nullptr;
}

// Simulator variables, by datum id.
constexpr std::array<Stored, 16> stockVariables{{
    {51, titleNames340},
    {52, SPD_STOCK},
    {53, MACH_STOCK},
    {54, HDG_STOCK},
    {55, APPR_STOCK},
    {56, GLI_STOCK},
    {57, ALT_STOCK},
    {58, ALTDOT_STOCK},
    {59, SPDDOT_STOCK},
    {60, HDGDOT_STOCK},
    {61, VS_STOCK},
    {62, ISINMACH_STOCK},
    {63, ATHR_STOCK},
    {64, FD_STOCK},
    {67, STOCK_EFIS_BARO_HPA},
    {68, STOCK_EFIS_BARO_HG},
}};

// Companion add-on areas, by area id.
constexpr std::array<Stored, 21> stockAreas{{
    {18, AP1_STOCK},
    {20, AP2_STOCK},
    {21, TRK_STOCK},
    {22, ALTINC_STOCK},
    {23, SPDDASH_STOCK},
    {24, HDGDASH_STOCK},
    {25, VSDASH_STOCK},
    {37, LS_STOCK},
    {83, STOCK_EFIS_BARO_STD},
    {84, STOCK_EFIS_BARO_HGHPA},
    {90, STOCK_EFIS_CSTR},
    {91, STOCK_EFIS_WPT},
    {92, STOCK_EFIS_ARPT},
    {93, STOCK_EFIS_VORD},
    {94, STOCK_EFIS_NDB},
    {95, STOCK_EFIS_NDMODE},
    {96, STOCK_EFIS_NDRANGE},
    {97, STOCK_EFIS_NAVAID_1},
    {98, STOCK_EFIS_NAVAID_2},
    {122, STOCK_ECAM_NAVAID_1},
    {123, STOCK_ECAM_NAVAID_2},
}};

// The read requests of the stock burst, by area, in the order they go out.
constexpr std::array<int, 29> stockBurst{277, 118, 19, 46, 47, 18, 20, 21,  22, 23,
                                         24,  25,  37, 48, 51, 83, 84, 90,  91, 92,
                                         93,  94,  95, 96, 97, 98, 57, 122, 123};

constexpr int AP_APR_HOLD = cat::eventId(264, "AP_APR_HOLD");
constexpr int AP_LOC_HOLD = cat::eventId(265, "AP_LOC_HOLD");

// Pressing LOC while APPR is armed leaves APPR first, and the other way round.
void answerKey(int eventId) {
    if (eventId == stockLocKey) {
        if (APPR_STATUS_STOCK == 1) transmitClientEvent(AP_APR_HOLD, 0);
        transmitClientEvent(AP_LOC_HOLD, 0);
    } else if (eventId == stockApprKey) {
        if (LOC_STATUS_STOCK == 1) transmitClientEvent(AP_LOC_HOLD, 0);
        transmitClientEvent(AP_APR_HOLD, 0);
    }
}

constexpr DispatchTable stockDispatch{dispatchCoreOf(stockShape, stockBurst), stockVariables,
                                      stockAreas, answerKey};
static_assert(burstFits(stockShape, stockBurst) && storesFit(stockDispatch));

} // namespace

void dispatchRoutinestock(SIMCONNECT_RECV* pData, DWORD cbData, void*) {
    dispatchByTable(pData, cbData, stockDispatch);
}
