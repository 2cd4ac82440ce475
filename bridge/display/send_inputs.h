// TEMPORARY: the application's shared flags, until their module lands.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<std::int32_t> aircraft;
extern std::atomic<std::int32_t> efis_c_status;
extern std::atomic<std::int32_t> EFIS_connected;
