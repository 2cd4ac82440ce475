// The blank-window display sender: turns `blankLCDoutput` and `output_EFIS` into panel
// commands for aircraft whose FCU windows can be blank as well as dashed (the Fenix).  It shares
// the FCU sender's clock, gates, input test, idle tasks and EFIS pass (send_state.h); after panel
// input it runs the knob re-synchronisation at three fixed moments, then holds every gate open
// until the next input.  Simulator worker only.
#pragma once

#include "bridge/display/send_state.h"

// Step of the re-synchronisation schedule: 1 on a pass with input, 2 from the first pass
// without, 3 and 4 after the first and second correction window, 5 once done.
inline int fenix_update_status = 0;
// 0 on a pass with panel input, 1 on every pass without; the schedule runs only while it is 1.
inline int fenix_brute_init_status = 0;

// One pass of the sender with the active profile's hooks (its knob re-synchronisation in each
// correction window, its EFIS side sync for the idle tasks); the simulator worker calls it
// after the mapping steps of the profiles whose row names it, while the panel is connected.
void sendblankLCDvalue(const SenderHooks& hooks);
