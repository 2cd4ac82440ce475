#include "bridge/app/sim_worker.h"

#include "bridge/app/workers.h"

std::atomic<std::int32_t> MSFSON{0};
std::atomic<std::int32_t> aircraft{0};
std::atomic<std::int32_t> old_aircraft{9};
std::atomic<std::int32_t> MSFSstartloop{0};
std::atomic<std::int32_t> MSFStrend_on{0};
std::atomic<std::int32_t> WASM_ignore{0};
std::atomic<std::int32_t> resetDISPLAY_requested{0};
std::atomic<std::int32_t> EFIS_both_requested{0};

void OnDoWork() {
    MSFStrend_on = 1;
    // The session, the profiles and the display engine join this loop as they are built;
    // until then a pass only waits its millisecond.
    while (!workersStopping()) workerSleep(1);
}
