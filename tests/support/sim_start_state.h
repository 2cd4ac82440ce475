// What a session of a freshly started bridge opens on, for the tests that open one: the
// dispatch core's values and counts, no aircraft identified, the simulator's clock not yet
// read and no session dispatching.  These are the process's, kept from one session to the
// next as the bridge keeps them, so every test's session starts from here rather than from
// what an earlier test's left.
#pragma once

#include "bridge/sim/dispatch_core.h"
#include "bridge/sim/identification.h"
#include "bridge/sim/profile_code.h"
#include "bridge/sim/session.h"
#include "bridge/sim/sim_clock.h"

namespace sky::test {

inline void simStartState() {
    resetDispatchCore();
    acf.store(0);
    FBW_320 = FBW_380 = HEADWIND = LVFR_330 = INI_BEL = INI_RR = 0;
    MSFS2024 = 0;
    delta_time = LHY1 = 0;
    MSFSON.store(0);
    aircraft.store(kProfileUnsupported);
    old_aircraft.store(9);
}

} // namespace sky::test
