// The application's shared flags that the display engine reads, supplied by the test until
// the modules that own them land.
#include <atomic>
#include <cstdint>

std::atomic<std::int32_t> aircraft{0};
std::atomic<std::int32_t> efis_c_status{0};
std::atomic<std::int32_t> EFIS_connected{0};
