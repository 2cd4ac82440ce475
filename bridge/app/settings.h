// The user's settings: their values, shared with the workers as atomic integers, and the
// one-value files that keep them in the settings folder (start_paths.h).  The
// values and files are written on the window thread only; any thread may read the values.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>

// Function of the panel's EXPED key: 0 EXPED, 1 FD, 2 LS, 3 T.O CONFIG.
extern std::atomic<std::int32_t> EXPEDSTATUS;
// EFIS side the panel drives: 0 both, 1 captain only, 2 first officer only.
extern std::atomic<std::int32_t> efis_c_status;
// Additional EFIS mode selector slot: 0 Default, 1 Alternate.
extern std::atomic<std::int32_t> efis_s_status;
// The selector option changed and the aircraft's selector is not yet synchronised; the
// simulator worker consumes it.
extern std::atomic<std::int32_t> s_changed;
// Auto start: 1 on, anything else off.
extern std::atomic<std::int32_t> autostart;

// The first word of the file as a decimal number; a file that is missing, not a regular file
// (a FIFO, a device), empty or does not begin with a number (or one out of range) reads as 0.
std::int32_t readSettingValue(const std::filesystem::path& file);

// Replaces the file's content with the value in decimal, without a line break.  A write
// that fails, or one to anything but a regular file, is dropped; the folder is never created.
void writeSettingValue(const std::filesystem::path& file, std::int32_t value);
