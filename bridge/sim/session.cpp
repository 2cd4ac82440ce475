/*
 * Defines the shared session state; old_aircraft starts at 9, which equals no ProfileCode.
 */
#include "bridge/sim/session.h"

std::atomic<std::int32_t> MSFSON{0};
std::atomic<std::int32_t> aircraft{kProfileUnsupported};
std::atomic<std::int32_t> old_aircraft{9};

void (*refreshDisplayOnSimStart)() = nullptr;
