// The dispatcher core that every profile's dispatch routine runs first: the session
// messages (open, quit, SimStart, frame, system state), aircraft identification, the
// simulator clock, the add-on answers every profile relies on, and the registration
// burst of read requests with the presence check.  A profile routine adds only its
// own stores, its own events and its burst list (a DispatchTable row).  Simulator worker
// only, inside SimConnect_CallDispatch.
#pragma once

#include "bridge/sim/catalogues.h"
#include "bridge/sim/sim_messages.h"
#include "platform/simconnect.h"

#include <array>
#include <cstddef>
#include <span>

// Values the core stores (initial values in brackets).
extern int MSFS_started;         // [2] 0 after a quit, 1 after the first SimStart after it
extern int WASM_detection;       // [0] 1 = the presence check is armed
extern int WASM_notfound_prompt; // [0] 1 once the add-on-missing prompt was shown
extern int Velmora_PING;         // [0] the add-on's presence answer (area 48)
extern int fbwlvar;              // [0] heartbeat area 19: 1 = a FlyByWire-family aircraft
extern float FENIX_ALT;          // [0] area 51: the Fenix selected altitude, feet
extern int atc_fnx_or_lvfr;      // [0] 1 when FENIX_ALT is above 0
extern float A320v2_SPD;         // [0] area 57: the iniBuilds selected speed
extern int inibuilds_a320;       // [0] 1 when A320v2_SPD is not 0
extern int FSL_STATE;            // [0] area 277: 3 = an FSLabs aircraft is active
extern int delay_WASM;           // [0] heartbeats since the last burst, shared by all routines
// Since the presence check was last armed: the bursts sent (counted when the dispatch that sent
// them ends, and only from dispatches that were not catching up), the simulator frames seen and
// the add-on's heartbeats.  The check is judged only once the add-on has had a full burst to
// answer.
extern int presence_bursts;
extern int presence_frames;
extern int presence_heartbeats;
// [0] 1 once the session's open message has arrived, so MSFS2024 names the running edition;
// whoever opens a session clears it first.
extern int MSFS_open_seen;
// The core also writes MSFS2024 and acf (identification.h), LHY1 and delta_time
// (sim_clock.h), and the session's MSFSON, aircraft and old_aircraft (session.h).

// What one routine's core does: the identification items it uses, the clock, area
// 57, and its registration burst.
struct DispatchCore {
    bool titleTest;             // the A330 title test on TITLE items
    bool zuluTime;              // stores "ZULU TIME"
    bool storesA320v2;          // stores area 57
    int burstEvery;             // the burst goes out on every n-th heartbeat
    std::span<const int> burst; // the areas whose read requests make up the burst, in order
};

// Where the seven routines differ in the core; each profile adds its burst list.
struct RoutineShape {
    bool titleTest;
    bool zuluTime;
    bool storesA320v2;
    int burstEvery;
    std::size_t burstSize;
    std::span<const int> coreAreas; // the core areas its burst must hold
};

namespace sky::dispatch {

inline constexpr int kAreaPing = 48;
inline constexpr int kAreaFenixAlt = 51;
inline constexpr int kAreaA320v2Spd = 57;
inline constexpr int kAreaIni = 118;
inline constexpr int kAreaFslState = 277;
inline constexpr int kDatumAtcModel = 50;
inline constexpr int kDatumTitle = 51;
inline constexpr int kDatumZuluTime = 66;

inline constexpr std::array<int, 7> kCoreUnsupport{19, 46, 47, 48, 51, 118, 277};
inline constexpr std::array<int, 8> kCoreStock{19, 46, 47, 48, 51, 57, 118, 277};
inline constexpr std::array<int, 6> kCoreFbwNew{19, 46, 47, 48, 118, 277};
inline constexpr std::array<int, 6> kCoreFsl{19, 48, 51, 57, 118, 277};
inline constexpr std::array<int, 7> kCoreIni{19, 46, 47, 48, 57, 118, 277};

} // namespace sky::dispatch

inline constexpr RoutineShape unsupportShape{true, false, false,
                                             6,    7,     sky::dispatch::kCoreUnsupport};
inline constexpr RoutineShape stockShape{true, true, true, 6, 29, sky::dispatch::kCoreStock};
inline constexpr RoutineShape fbwShape{true, true, false, 6, 53, sky::dispatch::kCoreUnsupport};
inline constexpr RoutineShape fbwNewShape{true, true, false, 6, 54, sky::dispatch::kCoreFbwNew};
inline constexpr RoutineShape fenixShape{true, true, false, 6, 57, sky::dispatch::kCoreUnsupport};
inline constexpr RoutineShape fslShape{false, true, true, 6, 56, sky::dispatch::kCoreFsl};
inline constexpr RoutineShape iniShape{true, true, true, 11, 71, sky::dispatch::kCoreIni};

// A profile's core from its shape and its burst list.
constexpr DispatchCore dispatchCoreOf(const RoutineShape& shape, std::span<const int> burst) {
    return {shape.titleTest, shape.zuluTime, shape.storesA320v2, shape.burstEvery, burst};
}

// Whether a burst list fits its shape: the right length, only catalogue areas, and
// every core area (the presence area among them) in it.
constexpr bool burstFits(const RoutineShape& shape, std::span<const int> burst) {
    if (burst.size() != shape.burstSize) return false;
    for (int area : burst)
        if (area < 1 || area > sky::catalogue::kAreaCount) return false;
    for (int core : shape.coreAreas) {
        bool found = false;
        for (int area : burst) found = found || area == core;
        if (!found) return false;
    }
    return true;
}

// Where a profile's routine keeps one received value, with its conversion: a 32-bit float
// (rounded), a 32-bit int (truncated toward zero), or a text handed to a function (the
// string items of simulator data).  `id` is a datum id or an area id, by the table it is in.
class Stored {
  public:
    using TextSink = void (*)(const char* text);
    constexpr Stored(int id, float& to) : id_(id), float_(&to) {}
    constexpr Stored(int id, int& to) : id_(id), int_(&to) {}
    constexpr Stored(int id, TextSink to) : id_(id), text_(to) {}

    constexpr int id() const { return id_; }
    // Keeps a received value; `text` is the item's text (empty for numbers).
    void store(double value, const char* text) const;

  private:
    int id_;
    float* float_ = nullptr;
    int* int_ = nullptr;
    TextSink text_ = nullptr;
};

// A profile's dispatch routine as data: its core (shape and burst), where each simulator
// variable and add-on area it keeps goes, and an optional hook for the events the profile
// answers itself.  The core's work comes first for every message; a message is decoded once.
struct DispatchTable {
    DispatchCore core;
    std::span<const Stored> variables{}; // by datum id
    std::span<const Stored> areas{};     // by area id
    void (*onEvent)(int eventId) = nullptr;
};

// Whether a storage table is sound: ids within [first, last], none twice.
constexpr bool storesFit(std::span<const Stored> table, int first, int last) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].id() < first || table[i].id() > last) return false;
        for (std::size_t j = i + 1; j < table.size(); ++j)
            if (table[i].id() == table[j].id()) return false;
    }
    return true;
}
// Whether a table's stores fit their id spaces: the profiles' variables 51 to 70 (the title
// among them) and the add-on areas.  Its burst is checked against its shape by burstFits.
constexpr bool storesFit(const DispatchTable& table) {
    return storesFit(table.variables, 51, sky::catalogue::kSimvarLast) &&
           storesFit(table.areas, 1, sky::catalogue::kAreaCount);
}

// One message through a table: the core's handling, then the table's stores and event hook.
// `cbData` bounds every read of the message.
void dispatchByTable(SIMCONNECT_RECV* pData, DWORD cbData, const DispatchTable& table);

// The core's handling of one message alone (a table with nothing of its own).
void dispatchRoutinecommon(SIMCONNECT_RECV* pData, DWORD cbData, const DispatchCore& core);

// Whether the armed presence check may be judged: a burst has asked since the arming and the
// add-on has had until the next one to answer; or, when no heartbeat of the add-on has come since
// the arming (nothing is there to ask), two bursts' worth of frames of the slowest routine have
// passed.  A start that comes before the add-on's first answer is so not taken for a missing
// add-on; a missing one is still found, a burst later.
bool presenceCheckDue();

// Every value the core stores back at its start value (in brackets above), and the counts of
// the dispatch under way forgotten, as in a bridge that has just started.  The bridge starts
// once per process; a test program, whose cases each start from there, calls it between them.
void resetDispatchCore();

// Called once a pass's dispatch has ended.  Its bursts count towards the presence check unless
// it read a backlog of the add-on's heartbeats: then the add-on has not yet seen them, and the
// bursts of the passes that follow, once the worker has caught up, are the ones that count.
void presenceDispatchEnded();

// Asks the add-on for an area's value: its read-request event with the area's add-on
// slot as data, to the user aircraft at the highest priority.
void sendReadRequest(int area);

// Prints a system-state message on the diagnostic console.
void OnSystemState(const SIMCONNECT_RECV_SYSTEM_STATE* state);
