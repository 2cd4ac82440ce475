// The entry of fwloader: one instance per session, the window run until it closes.  A
// termination signal closes the window as its close button does (or, for a refused second
// start, its message).  Window (main) thread only.
#pragma once

namespace fwloader {

inline constexpr const char* kInstanceMutexName = "Local\\Velmora_Firmware_Uploader_EMBEDED";
inline constexpr const char* kAlreadyRunning =
    "Application is already running\n\nOnly instance open at a time.";

// The whole program: -1 when another instance runs, else 0 once the window has closed.  The
// command line is not read.
int runUploader(int argc, char** argv);

} // namespace fwloader
