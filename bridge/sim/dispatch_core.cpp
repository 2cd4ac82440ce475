#include "bridge/sim/dispatch_core.h"

#include "bridge/app/sim_worker.h"
#include "bridge/display/display_records.h"
#include "bridge/sim/identification.h"
#include "bridge/sim/sim_clock.h"

#include <cstdio>

int MSFS_started = 2;
int WASM_detection = 0;
int WASM_notfound_prompt = 0;
int Velmora_PING = 0;
int fbwlvar = 0;
float FENIX_ALT = 0;
int atc_fnx_or_lvfr = 0;
float A320v2_SPD = 0;
int inibuilds_a320 = 0;
int FSL_STATE = 0;
int delay_WASM = 0;

namespace sky::dispatch {

namespace cat = sky::catalogue;

namespace {

void onOpen(const SIMCONNECT_RECV_OPEN* open) {
    MSFS2024 = open->dwApplicationVersionMajor == 12 ? 1 : 0;
}

void onQuit() {
    WASM_detection = 0;
    acf = 0;
    aircraft = 0;
    MSFS_started = 0;
    MSFSON = 0;
}

void onSimStart() {
    if (MSFS_started == 0) {
        acf = 0;
        aircraft = 0;
        MSFS_started = 1;
        WASM_notfound_prompt = 0;
        Velmora_PING = 0;
    } else {
        WASM_detection = 1;
    }
    old_aircraft = 999;
    resetDISPLAY();
}

void onData(const SIMCONNECT_RECV* pData, DWORD cbData, const DispatchCore& core) {
    if (cbData < SIMCONNECT_DATA_OFFSET) return;
    const auto request = static_cast<int>(
        reinterpret_cast<const SIMCONNECT_RECV_SIMOBJECT_DATA*>(pData)->dwRequestID);
    forEachTaggedItem(pData, cbData, [&](const TaggedItem& item) {
        if (item.datumId != request) return;
        if (request == kDatumAtcModel)
            model_name(item.text);
        else if (request == kDatumTitle && core.titleTest)
            a330_title_test(item.text);
        else if (request == kDatumZuluTime && core.zuluTime)
            delta_time = item.value;
    });
}

void sendBurst(const DispatchCore& core) {
    for (int area : core.burst) sendReadRequest(area);
}

void onHeartbeat(double value, const DispatchCore& core) {
    if (delay_WASM < core.burstEvery - 1) {
        ++delay_WASM;
    } else {
        sendBurst(core);
        delay_WASM = 0;
    }
    fbwlvar = toInt32Truncated(value);
}

void onClientData(const SIMCONNECT_RECV* pData, DWORD cbData, const DispatchCore& core) {
    const auto area = clientDataArea(pData, cbData);
    if (!area) return;
    switch (area->id) {
    case cat::kAreaHeartbeat:
        onHeartbeat(area->value, core);
        break;
    case kAreaPing:
        Velmora_PING = toInt32Truncated(area->value);
        break;
    case kAreaFenixAlt:
        FENIX_ALT = toFloatRounded(area->value);
        atc_fnx_or_lvfr = FENIX_ALT > 0 ? 1 : 0; // NaN is not above 0
        break;
    case kAreaA320v2Spd:
        if (!core.storesA320v2) break;
        A320v2_SPD = toFloatRounded(area->value);
        inibuilds_a320 = A320v2_SPD != 0 ? 1 : 0;
        break;
    case kAreaFslState:
        FSL_STATE = toInt32Truncated(area->value);
        break;
    default:
        break; // area 118 and the profiles' areas
    }
}

} // namespace
} // namespace sky::dispatch

void sendReadRequest(int area) {
    SimConnect_TransmitClientEvent(hSimconnect, SIMCONNECT_OBJECT_ID_USER,
                                   static_cast<DWORD>(sky::catalogue::readRequestEvent(area)),
                                   static_cast<DWORD>(sky::catalogue::addonSlot(area)),
                                   SIMCONNECT_GROUP_PRIORITY_HIGHEST,
                                   SIMCONNECT_EVENT_FLAG_GROUPID_IS_PRIORITY);
}

void OnSystemState(const SIMCONNECT_RECV_SYSTEM_STATE* state) {
    std::printf("%lu\n", static_cast<unsigned long>(state->dwRequestID));
    switch (state->dwInteger) {
    case 0:
        std::printf("[SimConnectClient] Simulator mode: interactive UI.\n");
        break;
    case 1:
        std::printf("[SimConnectClient] Simulator mode: simulation.\n");
        break;
    default:
        std::printf("[SimConnectClient] Simulator mode: unknown.\n");
        break;
    }
}

void dispatchRoutinecommon(SIMCONNECT_RECV* pData, DWORD cbData, const DispatchCore& core) {
    using namespace sky::dispatch;
    if (pData == nullptr || cbData < sizeof(SIMCONNECT_RECV)) return;
    switch (pData->dwID) {
    case SIMCONNECT_RECV_ID_OPEN:
        if (cbData >= sizeof(SIMCONNECT_RECV_OPEN))
            onOpen(reinterpret_cast<const SIMCONNECT_RECV_OPEN*>(pData));
        break;
    case SIMCONNECT_RECV_ID_QUIT:
        onQuit();
        break;
    case SIMCONNECT_RECV_ID_EVENT:
        if (cbData >= sizeof(SIMCONNECT_RECV_EVENT) &&
            reinterpret_cast<const SIMCONNECT_RECV_EVENT*>(pData)->uEventID ==
                static_cast<DWORD>(sky::catalogue::kEventSimStart))
            onSimStart();
        break;
    case SIMCONNECT_RECV_ID_EVENT_FRAME:
        if (cbData >= sizeof(SIMCONNECT_RECV_EVENT_FRAME)) {
            const auto* frame = reinterpret_cast<const SIMCONNECT_RECV_EVENT_FRAME*>(pData);
            if (frame->uEventID == static_cast<DWORD>(sky::catalogue::kEventFrame))
                LHY1 = frame->fSimSpeed;
        }
        break;
    case SIMCONNECT_RECV_ID_SIMOBJECT_DATA:
        onData(pData, cbData, core);
        break;
    case SIMCONNECT_RECV_ID_SYSTEM_STATE:
        if (cbData >= sizeof(SIMCONNECT_RECV_SYSTEM_STATE))
            OnSystemState(reinterpret_cast<const SIMCONNECT_RECV_SYSTEM_STATE*>(pData));
        break;
    case SIMCONNECT_RECV_ID_CLIENT_DATA:
        onClientData(pData, cbData, core);
        break;
    default:
        break; // exceptions and kinds the bridge does not use
    }
}
