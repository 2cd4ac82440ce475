/*
 * Handles each SimConnect message for the active profile. dispatchByTable checks the size, sorts
 * by kind, updates the shared session state and then stores values through the profile's tables.
 * Heartbeats from the add-on pace bursts of read requests, whose answers return as client data.
 * Counters of bursts, frames and heartbeats show when a missing presence answer can be judged:
 * presenceDispatchEnded settles them after a dispatch, and presenceCheckDue reads them.
 */
#include "bridge/sim/dispatch_core.h"

#include "bridge/sim/identification.h"
#include "bridge/sim/profile_code.h"
#include "bridge/sim/session.h"
#include "bridge/sim/sim_clock.h"

#include <cstdio>

// 2 from start-up, 0 after the simulator quits, 1 once it has started again.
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
// Heartbeats since the last burst.
int delay_WASM = 0;
// Counts only bursts the add-on had a chance to answer; presenceDispatchEnded adds them.
int presence_bursts = 0;
int presence_frames = 0;
int presence_heartbeats = 0;
int MSFS_open_seen = 0;

namespace sky::dispatch {

namespace cat = sky::catalogue;

namespace {

// The bursts that make a presence answer due, and the frames after which a silent add-on is
// judged: two bursts of the routine that bursts least often (every 11th heartbeat).
constexpr int kBurstsToJudge = 2;
constexpr int kSilentFramesToJudge = 2 * 11;

// Stops at 22, so a long session cannot overflow a counter. The cap must stay above
// kLiveHeartbeats and not below kBurstsToJudge, or the tests against those limits would stop
// working.
void countUp(int& counter) {
    if (counter < kSilentFramesToJudge) ++counter;
}

// The bursts sent and the add-on's heartbeats read in the dispatch under way.  A dispatch that
// reads more heartbeats than this is catching up on messages that waited in the session (a
// slow start, a paused worker): everything it reads was sent before the add-on could see the
// bursts it sends, so those bursts have not yet had their chance to be answered.
constexpr int kLiveHeartbeats = 3;
int dispatchBursts = 0;
int dispatchHeartbeats = 0;

void onOpen(const SIMCONNECT_RECV_OPEN* open) {
    MSFS2024 = open->dwApplicationVersionMajor == 12 ? 1 : 0;
    MSFS_open_seen = 1;
}

// Leaving MSFS_started at 0 makes the next SimStart take the restart branch of onSimStart.
void onQuit() {
    WASM_detection = 0;
    acf = 0;
    aircraft = kProfileUnsupported;
    MSFS_started = 0;
    MSFSON = 0;
}

void onSimStart() {
    // After a quit, the first SimStart only resets the aircraft and the old answer; the next one
    // arms the detection. From the start-up value 2 the very first SimStart arms it.
    if (MSFS_started == 0) {
        acf = 0;
        aircraft = kProfileUnsupported;
        MSFS_started = 1;
        WASM_notfound_prompt = 0;
        Velmora_PING = 0;
    } else {
        WASM_detection = 1;
        presence_bursts = presence_frames = presence_heartbeats = 0;
        // dispatchHeartbeats is kept, so a dispatch that is catching up is still recognised as
        // such after the arming.
        dispatchBursts = 0; // bursts asked before the arming do not count
    }
    old_aircraft = 999;
    if (refreshDisplayOnSimStart != nullptr) refreshDisplayOnSimStart();
}

// Returns the first matching row, or null for an id the profile does not store.
const Stored* storedFor(std::span<const Stored> table, int id) {
    for (const Stored& s : table)
        if (s.id() == id) return &s;
    return nullptr;
}

// The core's use of one tagged item: identification and the clock.
void coreItem(const TaggedItem& item, const DispatchCore& core) {
    if (item.datumId == kDatumAtcModel)
        model_name(item.text);
    else if (item.datumId == kDatumTitle && core.titleTest)
        a330_title_test(item.text);
    else if (item.datumId == kDatumZuluTime && core.zuluTime)
        delta_time = item.value;
}

void onData(const SIMCONNECT_RECV* pData, DWORD cbData, const DispatchTable& table) {
    // The size is checked before the request id is read from the header.
    if (cbData < SIMCONNECT_DATA_OFFSET) return;
    const auto request = static_cast<int>(
        reinterpret_cast<const SIMCONNECT_RECV_SIMOBJECT_DATA*>(pData)->dwRequestID);
    forEachTaggedItem(pData, cbData, [&](const TaggedItem& item) {
        // Variables are defined and requested under one id, so an item with another id does not
        // belong to this request.
        if (item.datumId != request) return;
        coreItem(item, table.core);
        if (const Stored* s = storedFor(table.variables, item.datumId))
            s->store(item.value, item.text);
    });
}

void sendBurst(const DispatchCore& core) {
    for (int area : core.burst) sendReadRequest(area);
    // Noted for this dispatch only; whether it counts towards the verdict is decided when the
    // dispatch ends.
    countUp(dispatchBursts);
}

void onHeartbeat(double value, const DispatchCore& core) {
    countUp(presence_heartbeats);
    countUp(dispatchHeartbeats);
    // With burstEvery at 11, ten heartbeats raise delay_WASM from 0 to 10 and the eleventh sends
    // the burst and starts over.
    if (delay_WASM < core.burstEvery - 1) {
        ++delay_WASM;
    } else {
        sendBurst(core);
        delay_WASM = 0;
    }
    fbwlvar = toInt32Truncated(value);
}

void coreArea(const AreaValue& area, const DispatchCore& core) {
    switch (area.id) {
    case cat::kAreaHeartbeat:
        onHeartbeat(area.value, core);
        break;
    case kAreaPing:
        Velmora_PING = toInt32Truncated(area.value);
        break;
    case kAreaFenixAlt:
        FENIX_ALT = toFloatRounded(area.value);
        atc_fnx_or_lvfr = FENIX_ALT > 0 ? 1 : 0; // NaN is not above 0
        break;
    case kAreaA320v2Spd:
        if (!core.storesA320v2) break;
        A320v2_SPD = toFloatRounded(area.value);
        inibuilds_a320 = A320v2_SPD != 0 ? 1 : 0;
        break;
    case kAreaFslState:
        FSL_STATE = toInt32Truncated(area.value);
        break;
    default:
        break; // area 118 and the profiles' areas
    }
}

void onClientData(const SIMCONNECT_RECV* pData, DWORD cbData, const DispatchTable& table) {
    const auto area = clientDataArea(pData, cbData);
    if (!area) return;
    coreArea(*area, table.core);
    // The profile's row is served after the core, so one area can feed both. Areas carry a number
    // only, hence the empty text.
    if (const Stored* s = storedFor(table.areas, area->id)) s->store(area->value, "");
}

void onEvent(const SIMCONNECT_RECV* pData, DWORD cbData, const DispatchTable& table) {
    if (cbData < sizeof(SIMCONNECT_RECV_EVENT)) return;
    const DWORD id = reinterpret_cast<const SIMCONNECT_RECV_EVENT*>(pData)->uEventID;
    // The core handles SimStart first, so the profile's handler, which also receives this event,
    // sees the updated state.
    if (id == static_cast<DWORD>(sky::catalogue::kEventSimStart)) onSimStart();
    if (table.onEvent != nullptr) table.onEvent(static_cast<int>(id));
}

} // namespace
} // namespace sky::dispatch

void resetDispatchCore() {
    // Back to 2 rather than 0, so that the first SimStart of a new session arms the detection.
    MSFS_started = 2;
    WASM_detection = 0;
    WASM_notfound_prompt = 0;
    Velmora_PING = 0;
    fbwlvar = 0;
    FENIX_ALT = 0;
    atc_fnx_or_lvfr = 0;
    A320v2_SPD = 0;
    inibuilds_a320 = 0;
    FSL_STATE = 0;
    delay_WASM = 0;
    presence_bursts = presence_frames = presence_heartbeats = 0;
    MSFS_open_seen = 0;
    sky::dispatch::dispatchBursts = sky::dispatch::dispatchHeartbeats = 0;
}

void presenceDispatchEnded() {
    using namespace sky::dispatch;
    // A dispatch with 2 heartbeats and 1 burst adds 1 to presence_bursts; one with 30 heartbeats
    // adds nothing. Both per-dispatch counts are cleared either way.
    if (dispatchHeartbeats <= kLiveHeartbeats)
        for (int i = 0; i < dispatchBursts; ++i) countUp(presence_bursts);
    dispatchBursts = dispatchHeartbeats = 0;
}

bool presenceCheckDue() {
    using namespace sky::dispatch;
    // Due after two counted bursts, or after 22 frames without a single heartbeat. One heartbeat
    // closes the second route, because the add-on is then alive and the bursts decide.
    return presence_bursts >= kBurstsToJudge ||
           (presence_heartbeats == 0 && presence_frames >= kSilentFramesToJudge);
}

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

void Stored::store(double value, const char* text) const {
    // The first target that is set receives the value; a row with none ignores it.
    if (float_ != nullptr)
        *float_ = toFloatRounded(value);
    else if (int_ != nullptr)
        *int_ = toInt32Truncated(value);
    else if (text_ != nullptr)
        text_(text);
}

void dispatchByTable(SIMCONNECT_RECV* pData, DWORD cbData, const DispatchTable& table) {
    using namespace sky::dispatch;
    // The common header must fit before dwID is read. The larger structures are checked again
    // before their own fields are used, here or in the handlers.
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
        onEvent(pData, cbData, table);
        break;
    case SIMCONNECT_RECV_ID_EVENT_FRAME:
        if (cbData >= sizeof(SIMCONNECT_RECV_EVENT_FRAME)) {
            const auto* frame = reinterpret_cast<const SIMCONNECT_RECV_EVENT_FRAME*>(pData);
            // Other frame events neither change the speed nor count towards the 22 frames.
            if (frame->uEventID == static_cast<DWORD>(sky::catalogue::kEventFrame)) {
                LHY1 = frame->fSimSpeed;
                countUp(presence_frames);
            }
        }
        break;
    case SIMCONNECT_RECV_ID_SIMOBJECT_DATA:
        onData(pData, cbData, table);
        break;
    case SIMCONNECT_RECV_ID_SYSTEM_STATE:
        if (cbData >= sizeof(SIMCONNECT_RECV_SYSTEM_STATE))
            OnSystemState(reinterpret_cast<const SIMCONNECT_RECV_SYSTEM_STATE*>(pData));
        break;
    case SIMCONNECT_RECV_ID_CLIENT_DATA:
        onClientData(pData, cbData, table);
        break;
    default:
        break; // exceptions and kinds the bridge does not use
    }
}

void dispatchRoutinecommon(SIMCONNECT_RECV* pData, DWORD cbData, const DispatchCore& core) {
    // Runs the core with no profile tables or event handler, for routines such as the stock one
    // that handle their own values afterwards.
    dispatchByTable(pData, cbData, DispatchTable{core});
}
