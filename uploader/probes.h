// The uploader's path settings and the three ways it asks the panel over the serial link:
// the scan of every COM port, the probe of one chosen port and the build-date probe, with its
// own closing step.  Every probe leaves its port closed on every path, so that the programmer
// can take the port.  The scan's port is the port layer's `p1`, on which the command senders
// write.  Window thread only.
#pragma once

#include <filesystem>
#include <string>

#include "platform/win_serial.h"

namespace fwloader {

inline constexpr int kSupportedBuildDate = 20241117;

// The working directory at start: the base of the firmware image, the programmer and the
// bridge's program (programfile), and of the default log (logPaths).
extern std::filesystem::path programfile;
extern std::filesystem::path logPaths;
// The firmware image to flash and the upload log.
extern std::string firmwarepath;
extern std::string logpath;
// The port being tried by checkserial or checkbuilddate, or null.
extern HANDLE p2;

// Sets every path from the working directory at start.  main calls it first.
void initPaths(const std::filesystem::path& workingDirectory);

// The log path choice: the roaming log when both its folder and the file are there (neither
// is ever created), else the log beside the program.
void chooseLogPath();

// The scan of COM1..COM256: the first port whose panel answers 901 (closed again); else the
// last port whose first answer lay in 801..810, plus 700; else 0.
int initSerial();
// 1: the panel on COM`port` answered 901; 2: its first answer lay in 801..810; else 0.
int checkserial(int port);
// The build date yyyymmdd (20230000..30000000) the panel on COM`port` reports, or 0.
int checkbuilddate(int port);
// When the scan's port is open: sends the heading command with 888 and closes it.  Returns 0.
int closeSerial();

} // namespace fwloader
