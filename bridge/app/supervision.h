// The panel supervision worker (SERIALSTATUS) and the panel link state it keeps, shared
// under the threading scheme as atomic 32-bit integers (any thread).  OnDoWork1 runs on the
// worker's own thread only.
#pragma once

#include <atomic>
#include <cstdint>

// Passes since the panel last answered the check; 2 asks for a re-scan.  Increased with an
// atomic add (the simulator worker clears it concurrently).
extern std::atomic<std::int32_t> hardwarecheckfail;
// The last discovery result: a COM port number 1 to 256, 600, 700 or 0.
extern std::atomic<std::int32_t> connectedPort;
// 1 while the panel's port is open and in use.
extern std::atomic<std::int32_t> hardwareconnected;
// 1 while the panel reports an EFIS module.
extern std::atomic<std::int32_t> EFIS_connected;
// The firmware's build date yyyymmdd; 0 not yet reported, 1 once handled.
extern std::atomic<std::int32_t> builddate;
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

// The firmware build date this bridge serves, and the first date no longer handled.
inline constexpr std::int32_t kSupportedBuildDate = 20241117;
inline constexpr std::int32_t kLargestBuildDate = 21000000;
// Discovery results other than a port: newer panel firmware, other (SPAD.neXt) firmware.
inline constexpr int kNewerFirmware = 600;
inline constexpr int kOtherFirmware = 700;

// The worker body.  It returns to end the bridge (hand-over to the firmware uploader or the
// firmware page), when its completion closes the window, and once the program is ending.
void OnDoWork1();
