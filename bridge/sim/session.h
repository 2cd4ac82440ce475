// The simulator session state the workers share: whether a session is dispatching, and the
// active aircraft profile with the one of the previous pass (atomic 32-bit integers, any
// thread).  The simulator worker chooses the profile; the dispatch core resets it when the
// simulator quits or a flight starts.
#pragma once

#include "bridge/sim/profile_code.h"

#include <atomic>
#include <cstdint>

// 1 while a simulator session is open and dispatching.
extern std::atomic<std::int32_t> MSFSON;
// The active aircraft profile (a ProfileCode, profile_code.h), and the one of the previous
// pass; 999 asks for re-initialisation.
extern std::atomic<std::int32_t> aircraft;
extern std::atomic<std::int32_t> old_aircraft;

// The display engine sits above the session, so the dispatch core reaches it through this
// hook: the full display refresh when a flight starts (SimStart).  Whoever puts the layers
// together sets it (the simulator worker, before its first session); unset, nothing is
// refreshed.  Simulator worker only.
extern void (*refreshDisplayOnSimStart)();
