#include "bridge/app/supervision.h"

#include "bridge/app/workers.h"

std::atomic<std::int32_t> hardwarecheckfail{0};
std::atomic<std::int32_t> connectedPort{0};
std::atomic<std::int32_t> hardwareconnected{0};
std::atomic<std::int32_t> EFIS_connected{0};
std::atomic<std::int32_t> builddate{0};
std::atomic<std::int32_t> buildateupdated{0};
std::atomic<std::int32_t> newfirmwareprompt{0};
std::atomic<std::int32_t> otherwareprompt{0};
std::atomic<std::int32_t> SERIALtrend_on{0};
std::atomic<std::int32_t> SERIALstartloop{0};

void OnDoWork1() {
    SERIALtrend_on = 1;
    // The checks, re-scans and firmware prompts join this loop as they are built; until
    // then a pass only sleeps its starting period of 3 s.
    constexpr int kStartPeriod = 30;
    while (!workersStopping()) workerSleep(kStartPeriod * 100);
}
