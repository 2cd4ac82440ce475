// The user's settings: their values, shared with the workers as atomic integers, and the
// one-value files that keep them in the settings folder (start_paths.h).  The values and
// files are written on the window thread only; any thread may read the values.  The options
// the profiles read live in the leaf module bridge/options/options.h.
#pragma once

#include "bridge/options/options.h"

#include <atomic>
#include <cstdint>
#include <filesystem>

// Auto start: 1 on, anything else off.
extern std::atomic<std::int32_t> autostart;

// The first word of the file as a decimal number; a file that is missing, not a regular file
// (a FIFO, a device), empty or does not begin with a number (or one out of range) reads as 0.
std::int32_t readSettingValue(const std::filesystem::path& file);

// Replaces the file's content with the value in decimal, without a line break.  A write
// that fails, or one to anything but a regular file, is dropped; the folder is never created.
void writeSettingValue(const std::filesystem::path& file, std::int32_t value);
