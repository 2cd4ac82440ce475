// The simulator worker (MSFSworker): the main loop of the bridge, and the state it owns and
// shares under the threading scheme (atomic 32-bit flags and counters, any thread), with the
// requests that other threads post to it and that it carries out at the start of its next
// pass.  The session state it chooses (MSFSON, aircraft) lives with the session
// (bridge/sim/session.h).  OnDoWork runs on the worker's own thread only.
#pragma once

#include "bridge/sim/session.h"

#include <atomic>
#include <cstdint>

// Pause flag of this worker: 1 lets it do its work.
extern std::atomic<std::int32_t> MSFSstartloop;
// 1 once the worker has started; the window starts it only while it is 0.
extern std::atomic<std::int32_t> MSFStrend_on;
// 1 once the user chose to go on without the companion add-on.
extern std::atomic<std::int32_t> WASM_ignore;

// Requests from other threads, carried out by the worker at the start of its next pass:
// a full display refresh, and the copy of the captain's EFIS state to the first officer.
extern std::atomic<std::int32_t> resetDISPLAY_requested;
extern std::atomic<std::int32_t> EFIS_both_requested;

// Worker-only state: the simulator state last written to the log (1 on, 0 off, 9 nothing
// yet), the failed dispatch calls in a row, and the panel state the previous pass saw.
extern int old_MSFSON;
extern int failcount;
extern int hardwareconnected_old;

// The session's client name, and the failed dispatch calls in a row that end a session.
inline constexpr const char* kClientName = "Velmora";
inline constexpr int kSessionEndFailures = 201;

// Counts the result of the pass's dispatch (hresult): a success clears the count and marks
// the session running; the 201st failure in a row ends the session (and, with auto start,
// sends the window to the tray).  False once the session has ended.  Worker only.
bool dispatchCounted();

// The worker body: runs until the program ends.
void OnDoWork();

// Puts the worker's own state back as at program start: the state last logged, the failure
// count, the panel state of the previous pass and the reason last logged.  For a process that
// runs more than one bridge window in turn (the tests), between two of them.
void resetSimWorker();
