/*
 * Turns SIGINT and SIGTERM into bytes in a pipe, so that an ordinary poll loop can handle them.
 */
#include "platform/termination_signals.h"

#include <array>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace sky {
namespace {

int writeEnd = -1;

void onSignal(int signo) {
    const char c = static_cast<char>(signo);
    [[maybe_unused]] auto n = write(writeEnd, &c, 1); // async-signal-safe; a full pipe drops it
}

} // namespace

int watchTerminationSignals() {
    static int readEnd = -1;
    // A later call gets the same descriptor.
    if (readEnd >= 0) return readEnd;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    // Set before the handlers are installed, since onSignal() writes to it.
    writeEnd = fds[1];
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int signo : std::array{SIGINT, SIGTERM}) sigaction(signo, &sa, nullptr);
    readEnd = fds[0];
    return readEnd;
}

} // namespace sky
