// The panel supervision worker (SERIALSTATUS) and its own state, shared under the threading
// scheme as atomic 32-bit integers (any thread).  The panel link state it keeps lives with the
// link (bridge/panel/panel_link.h).  OnDoWork1 runs on the worker's own thread only.
#pragma once

#include "bridge/panel/panel_link.h"

#include <atomic>
#include <cstdint>

// 1 once a build date has been handled.
extern std::atomic<std::int32_t> buildateupdated;
// 1 once the user answered Yes to the newer-firmware update prompt.
extern std::atomic<std::int32_t> newfirmwareprompt;
// 1 once the SPAD.neXt firmware message has been confirmed.
extern std::atomic<std::int32_t> otherwareprompt;
// 1 once the worker has started; the window starts it only while it is 0.
extern std::atomic<std::int32_t> SERIALtrend_on;
// Pause flag of this worker: 1 lets it do its work.
extern std::atomic<std::int32_t> SERIALstartloop;
// 1 while RESET's new discovery waits for the worker's next pass.  Apart from
// `hardwarecheckfail`, which a check's answer or the pass's own count may move on meanwhile.
extern std::atomic<std::int32_t> rescanRequested;

// The firmware build date this bridge serves, and the first date no longer handled.
inline constexpr std::int32_t kSupportedBuildDate = 20241117;
inline constexpr std::int32_t kLargestBuildDate = 21000000;
// Discovery results other than a port: newer panel firmware, other (SPAD.neXt) firmware.
inline constexpr int kNewerFirmware = 600;
inline constexpr int kOtherFirmware = 700;

// The worker body.  It returns to end the bridge (hand-over to the firmware uploader or the
// firmware page), when its completion closes the window, and once the program is ending.
void OnDoWork1();
