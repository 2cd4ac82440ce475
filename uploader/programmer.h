// The run of the external programmer (avrdude, in the folder "avr" beside fwloader) on the
// firmware image, and the judgement of its report.  The programmer gets exactly eight
// arguments, never through a shell; its standard error is the report, its standard input and
// output are the null device.  A run is bounded: a programmer whose port has gone can spin
// for ever.  Window thread only.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fwloader {

// How long the programmer may run before it is stopped.  A whole flash of the ATmega2560 at
// 115200 baud, written and verified, takes a few minutes at most.
extern std::chrono::milliseconds programmerTimeout;

// The programmer in `folder` (fwloader's own).
std::filesystem::path programmerPath(const std::filesystem::path& folder);

// The path the programmer opens for the port name the user chose: the name's entry in the
// ports folder (a name that cannot be an entry there goes as it is).
std::string portPath(const std::string& portName);

// -C<conf> -v -pm2560 -cwiring -P<port> -b115200 -D -Uflash:w:<image>:i
std::vector<std::string> programmerArguments(const std::filesystem::path& folder,
                                             const std::string& portName, const std::string& image);

struct ProgrammerRun {
    bool started = false;
    std::string report;  // its standard error, whole
    int exitStatus = -1; // -1 when it was ended by a signal (or never started)
    bool timedOut = false;
};

// Runs the programmer to its end (or stops it, with whatever it started, after `timeout`),
// reading its standard error meanwhile; `whileWaiting` runs every few milliseconds, so that
// the window keeps painting.
ProgrammerRun runProgrammer(const std::filesystem::path& program,
                            const std::vector<std::string>& arguments,
                            std::chrono::milliseconds timeout,
                            const std::function<void()>& whileWaiting);

// What a run means for the panel.
enum class Verdict {
    ReadBack,          // flash written: confirm by reading the build date back
    VerificationError, // written, but the read-back differed: not counted as a failed flash
    Failure,           // a counted failure
};

// "bytes of flash written" with no verification failure reads the date back; with one (the
// programmer says "verification error" or, in its current versions, "verification
// mismatch") it is the verification case.  A run that did not end by itself with status 0 is
// never taken as written.
Verdict judgeReport(const ProgrammerRun& run);

} // namespace fwloader
