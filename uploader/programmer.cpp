/*
 * Builds the programmer's command line, runs it as a child process and turns its report into a
 * verdict. runProgrammer alternates between the caller's callback, the deadline and a short poll
 * of the child's standard error, so that one thread both serves the window and collects the
 * report. judgeReport then needs nothing but the finished ProgrammerRun.
 */
#include "uploader/programmer.h"

#include <cerrno>
#include <optional>

#include <poll.h>
#include <unistd.h>

#include "platform/process.h"
#include "platform/win_serial.h"

namespace fwloader {

std::chrono::milliseconds programmerTimeout{std::chrono::minutes(5)};

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPollMs = 20;
// After the programmer has been stopped, whatever it wrote is read for at most this long.
constexpr auto kDrainAfterStop = std::chrono::seconds(2);

constexpr const char* kWritten = "bytes of flash written";
constexpr const char* kVerificationPhrases[] = {"verification error", "verification mismatch"};

bool contains(const std::string& text, const char* phrase) {
    return text.find(phrase) != std::string::npos;
}

// Reads what has arrived; false at the end of the output.
bool readSome(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN means that nothing is waiting yet, so the output goes on; end of file or another
        // error ends it.
        return n < 0 && errno == EAGAIN;
    }
}

} // namespace

std::filesystem::path programmerPath(const std::filesystem::path& folder) {
    return folder / "avr" / "avrdude";
}

std::string portPath(const std::string& portName) {
    const auto folder = sky::portsFolder();
    // The name has to be a single path component: "..", or a name with a slash, would lead out of
    // the ports folder.
    const bool entryName = !portName.empty() && portName != "." && portName != ".." &&
                           portName.find('/') == std::string::npos;
    if (!folder || !entryName) return portName;
    return (*folder / portName).string();
}

std::vector<std::string> programmerArguments(const std::filesystem::path& folder,
                                             const std::string& portName,
                                             const std::string& image) {
    // -D skips the erase cycle before writing, and the final i marks the image as Intel HEX.
    return {"-C" + (folder / "avr" / "avrdude.conf").string(),
            "-v",
            "-pm2560",
            "-cwiring",
            "-P" + portPath(portName),
            "-b115200",
            "-D",
            "-Uflash:w:" + image + ":i"};
}

ProgrammerRun runProgrammer(const std::filesystem::path& program,
                            const std::vector<std::string>& arguments,
                            std::chrono::milliseconds timeout,
                            const std::function<void()>& whileWaiting) {
    ProgrammerRun run;
    const sky::ErrorCapturingChild child = sky::startCapturingErrors(program, arguments);
    if (child.pid < 0) return run;
    run.started = true;
    const auto deadline = Clock::now() + timeout;
    std::optional<Clock::time_point> drainUntil;
    for (;;) {
        if (whileWaiting) whileWaiting();
        // drainUntil also marks that the stop has been sent, so the group is ended once. From then
        // on the loop has two seconds to collect the last output, even if the pipe never reaches
        // its end.
        if (!drainUntil && Clock::now() >= deadline) {
            sky::endProcessGroup(child.pid);
            run.timedOut = true;
            drainUntil = Clock::now() + kDrainAfterStop;
        }
        if (drainUntil && Clock::now() >= *drainUntil) break;
        pollfd pfd{child.errorOutput, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, kPollMs);
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0 && !readSome(child.errorOutput, run.report)) break;
    }
    ::close(child.errorOutput);
    run.exitStatus = sky::waitForExit(child.pid);
    // A stopped run reports -1, whatever status the wait gave.
    if (run.timedOut) run.exitStatus = -1;
    return run;
}

Verdict judgeReport(const ProgrammerRun& run) {
    if (!contains(run.report, kWritten)) return Verdict::Failure;
    // Looked for before the exit status is judged: a programmer that finds a mismatch also ends
    // with a failure status, and the run would otherwise count as a failed flash.
    for (const char* phrase : kVerificationPhrases)
        if (contains(run.report, phrase)) return Verdict::VerificationError;
    const bool endedWell = run.started && !run.timedOut && run.exitStatus == 0;
    return endedWell ? Verdict::ReadBack : Verdict::Failure;
}

} // namespace fwloader
