// The platform's request to end the program: on POSIX, SIGINT and SIGTERM from a terminal
// or a service manager (Windows ends a window application by closing its window at log-off).
// Install once, on the window thread, before any other thread starts.
#pragma once

namespace sky {

// Catches SIGINT and SIGTERM from now on and returns a descriptor that becomes readable
// each time one arrives (read one byte per signal: the signal's number).  -1 on failure,
// in which case the signals keep their default action.
int watchTerminationSignals();

} // namespace sky
