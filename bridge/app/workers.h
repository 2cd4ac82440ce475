// The two background workers of the window (the simulator worker and the panel
// supervision worker): their threads, their wakeable waits, and the program-end stop that
// lets them be joined.  The workers have no exit of their own; at program end main stops and
// joins them after the window has closed.  Start and stop on the window thread; the queries,
// the waits and the wake-up from any thread.
#pragma once

#include "platform/wait.h"

#include <functional>

enum class Worker { MSFSworker, SERIALSTATUS };

// Starts `body` on the worker's thread.  When the body returns while the program is not
// ending, `completed` runs on the worker's thread (it marshals what it does to the window).
void startWorker(Worker which, std::function<void()> body, std::function<void()> completed = {});

// True once the program is ending; every worker loop checks it.
bool workersStopping();

// Waits `ms` milliseconds (the length tests may shorten, platform/clock.h) in one wait,
// returning early when another thread wakes the workers or the program is ending.
void workerSleep(int ms);

// Another thread has posted something a worker acts on, so the worker's wait ends now and the
// request is served without waiting out a period.  The simulator worker: a display refresh, a
// profile re-initialisation, an EFIS copy, an option that changes what the panel shows, its
// pause flag.  The supervision worker: its pause flag, a re-scan asked for by RESET.
void wakeWorker(Worker which);
// Both (RESET, the pause flags of both).
void wakeWorkers();

// The wake-up that wakeWorker posts to the simulator worker, for a worker that waits on more than
// the wake-ups (the simulator worker's pass wait); that worker clears it.
sky::WakeSignal& workerWakeSignal();

// The program is ending (the window closes): every worker's loop and wait gives up from now
// on, a worker waiting for a prompt's answer included.  Any thread.
void askWorkersToStop();

// Ends the program's workers: asks them to stop and joins them.  Afterwards workers can be
// started again (tests build more than one window per process).
void stopWorkers();
