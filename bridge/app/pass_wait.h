// The simulator worker's wait, in front of each pass's dispatch (the profile frame's pass
// wait) and between open attempts while no session is open.  It ends as soon as there is
// something to do: a message on the simulator session (without one: the open attempt under
// way, its connection made or the simulator's answer in), bytes from the panel, a request
// another thread posted (wakeWorkers, workers.h); or when its cap passes (50 ms with a session,
// so that the passes that run on the simulator's clock still come; 1 s without: the retry of the
// open, since nothing tells a client that a simulator has started listening), or, without a
// session, when the next attempt is due or the one under way is to be given up.  In the tray
// with auto start the panel is left alone and the attempts come 5 s apart, but the one under
// way is still watched.  Passes stay at least 1 ms apart.  While the input buffer still holds a
// whole panel message, or the session has gone, only that spacing is kept.  Simulator worker
// only.
#pragma once

#include "platform/win_serial.h"

// What the worker is doing, which decides what its wait watches and how long it lasts at most.
enum class WaitPlan {
    Session,     // a session is open: the session, the panel and the wake-ups
    NoSimulator, // none is: the open attempt, the panel and the wake-ups
    Tray,        // none is, in the tray with auto start: the open attempt and the wake-ups
};

// The caps of the plans, in milliseconds (the lengths tests may change, platform/clock.h).
inline constexpr int kSessionWaitCapMs = 50;
inline constexpr int kNoSimulatorWaitCapMs = 1000;
inline constexpr int kTrayWaitCapMs = 5000;

// Sets the plan.  The caps are taken here, never per pass.
void setWaitPlan(WaitPlan plan);

// The wait.  The worker installs it as the frame's pass wait and calls it itself between open
// attempts that run no loop step.
void waitForWork();

// Under the panel link lock, before the pass reads `port` (the panel's handle): whether the
// read is worth making.  It is unless the last wait watched this same port and it stayed quiet.
bool panelReadDue(HANDLE port);

// The benchmark's peer: every wait lasts exactly `ms` (a plain polling loop), 0 for the real
// wait.  Read from SKYBRIDGE_FIXED_PASS_MS at the worker's start.
void setFixedPass(int ms);
int fixedPassFromEnvironment();

// Forgets the panel's port (the worker ends).
void resetPassWait();
