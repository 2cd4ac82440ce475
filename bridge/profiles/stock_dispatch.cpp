// The stock profile's dispatch routine: the dispatcher core, the stock values it stores and
// the answers to the profile's own LOC and APPR requests.
#include "bridge/profiles/stock.h"

#include "bridge/sim/dispatch_core.h"
#include "bridge/sim/sim_commands.h"
#include "bridge/sim/sim_messages.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Where a received value goes: a float (rounded to 32 bits) or an int (truncated).
struct Stored {
    int id;
    float* asFloat;
    int* asInt;

    void store(double value) const {
        if (asFloat != nullptr)
            *asFloat = toFloatRounded(value);
        else
            *asInt = toInt32Truncated(value);
    }
};

// Simulator variables, by datum id.
const std::array<Stored, 15> stockVariables{{
    {52, &SPD_STOCK, nullptr},
    {53, &MACH_STOCK, nullptr},
    {54, &HDG_STOCK, nullptr},
    {55, nullptr, &APPR_STOCK},
    {56, nullptr, &GLI_STOCK},
    {57, &ALT_STOCK, nullptr},
    {58, nullptr, &ALTDOT_STOCK},
    {59, nullptr, &SPDDOT_STOCK},
    {60, nullptr, &HDGDOT_STOCK},
    {61, &VS_STOCK, nullptr},
    {62, nullptr, &ISINMACH_STOCK},
    {63, nullptr, &ATHR_STOCK},
    {64, nullptr, &FD_STOCK},
    {67, &STOCK_EFIS_BARO_HPA, nullptr},
    {68, &STOCK_EFIS_BARO_HG, nullptr},
}};

// Companion add-on areas, by area id.
const std::array<Stored, 21> stockAreas{{
    {18, nullptr, &AP1_STOCK},
    {20, nullptr, &AP2_STOCK},
    {21, nullptr, &TRK_STOCK},
    {22, nullptr, &ALTINC_STOCK},
    {23, nullptr, &SPDDASH_STOCK},
    {24, nullptr, &HDGDASH_STOCK},
    {25, nullptr, &VSDASH_STOCK},
    {37, nullptr, &LS_STOCK},
    {83, &STOCK_EFIS_BARO_STD, nullptr},
    {84, &STOCK_EFIS_BARO_HGHPA, nullptr},
    {90, nullptr, &STOCK_EFIS_CSTR},
    {91, nullptr, &STOCK_EFIS_WPT},
    {92, nullptr, &STOCK_EFIS_ARPT},
    {93, nullptr, &STOCK_EFIS_VORD},
    {94, nullptr, &STOCK_EFIS_NDB},
    {95, nullptr, &STOCK_EFIS_NDMODE},
    {96, nullptr, &STOCK_EFIS_NDRANGE},
    {97, nullptr, &STOCK_EFIS_NAVAID_1},
    {98, nullptr, &STOCK_EFIS_NAVAID_2},
    {122, nullptr, &STOCK_ECAM_NAVAID_1},
    {123, nullptr, &STOCK_ECAM_NAVAID_2},
}};

template <std::size_t N> void store(const std::array<Stored, N>& table, int id, double value) {
    auto row =
        std::find_if(table.begin(), table.end(), [id](const Stored& s) { return s.id == id; });
    if (row != table.end()) row->store(value);
}

// The read requests of the stock burst, by area, in the order they go out.
constexpr std::array<int, 29> stockBurst{277, 118, 19, 46, 47, 18, 20, 21,  22, 23,
                                         24,  25,  37, 48, 51, 83, 84, 90,  91, 92,
                                         93,  94,  95, 96, 97, 98, 57, 122, 123};

static_assert(burstFits(stockShape, stockBurst));
constexpr DispatchCore stockCore = dispatchCoreOf(stockShape, stockBurst);

constexpr int locKeyEvent = 240;  // "My.event"
constexpr int apprKeyEvent = 251; // "My.event2"
constexpr int AP_APR_HOLD = 264;
constexpr int AP_LOC_HOLD = 265;
constexpr int titleDatum = 51;

// Pressing LOC while APPR is armed leaves APPR first, and the other way round.
void answerKey(int eventId) {
    if (eventId == locKeyEvent) {
        if (APPR_STATUS_STOCK == 1) transmitClientEvent(AP_APR_HOLD, 0);
        transmitClientEvent(AP_LOC_HOLD, 0);
    } else if (eventId == apprKeyEvent) {
        if (LOC_STATUS_STOCK == 1) transmitClientEvent(AP_LOC_HOLD, 0);
        transmitClientEvent(AP_APR_HOLD, 0);
    }
}

} // namespace

void dispatchRoutinestock(SIMCONNECT_RECV* pData, DWORD cbData, void*) {
    dispatchRoutinecommon(pData, cbData, stockCore);
    switch (pData->dwID) {
    case SIMCONNECT_RECV_ID_EVENT:
        answerKey(static_cast<int>(reinterpret_cast<SIMCONNECT_RECV_EVENT*>(pData)->uEventID));
        break;
    case SIMCONNECT_RECV_ID_SIMOBJECT_DATA: {
        const auto* data = reinterpret_cast<SIMCONNECT_RECV_SIMOBJECT_DATA*>(pData);
        const int request = static_cast<int>(data->dwRequestID);
        forEachTaggedItem(pData, cbData, [request](const TaggedItem& item) {
            if (item.datumId != request) return;
            if (item.datumId == titleDatum)
                LVFR_340 = std::strstr(item.text, "340") != nullptr;
            else
                store(stockVariables, item.datumId, item.value);
        });
        break;
    }
    case SIMCONNECT_RECV_ID_CLIENT_DATA:
        if (auto area = clientDataArea(pData, cbData)) store(stockAreas, area->id, area->value);
        break;
    default:
        break;
    }
}
