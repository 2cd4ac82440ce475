// The user's options that the profiles and the display engine read: the EXPED key function,
// the EFIS side and the selector option.  The window thread writes them (from the settings
// files and the option handlers, bridge/app/settings.h); any thread may read them.
#pragma once

#include <atomic>
#include <cstdint>

// Function of the panel's EXPED key: 0 EXPED, 1 FD, 2 LS, 3 T.O CONFIG.
extern std::atomic<std::int32_t> EXPEDSTATUS;
// EFIS side the panel drives: 0 both, 1 captain only, 2 first officer only.
extern std::atomic<std::int32_t> efis_c_status;
// Additional EFIS mode selector slot: 0 Default, 1 Alternate.
extern std::atomic<std::int32_t> efis_s_status;
// The selector option changed and the aircraft's selector is not yet synchronised; the
// simulator worker consumes it.
extern std::atomic<std::int32_t> s_changed;
