/*
 * Defines the option atomics, constant-initialised to 0 before any thread runs.
 */
#include "bridge/options/options.h"

std::atomic<std::int32_t> EXPEDSTATUS{0};
std::atomic<std::int32_t> efis_c_status{0};
std::atomic<std::int32_t> efis_s_status{0};
std::atomic<std::int32_t> s_changed{0};
