#include "tools/bench/line_watch.h"

#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace sky::bench {

LineWatch::LineWatch(sky::emu::PanelEmulator& panel)
    : panel_(panel),
      line_(::open(panel.entry().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
    if (line_ < 0) throw std::runtime_error("cannot open the panel's line");
}

LineWatch::~LineWatch() {
    ::close(line_);
}

std::optional<LineWatch::Clock::time_point> LineWatch::send(std::string_view message) {
    const std::size_t before = panel_.sentBytes();
    if (!empty()) return std::nullopt;
    const auto at = Clock::now();
    if (!panel_.send(message)) return std::nullopt;
    expected_ = before + message.size();
    return at;
}

Seen LineWatch::look() const {
    const bool read = empty();
    if (panel_.sentBytes() != expected_) return Seen::Mixed;
    return read ? Seen::Read : Seen::Waiting;
}

int LineWatch::unread() const {
    int n = 0;
    return ::ioctl(line_, FIONREAD, &n) == 0 ? n : -1;
}

// poll() on a terminal that finds nothing to read waits for the bytes written to it so far to
// be handed on before it says so; a count of unread bytes does not.
bool LineWatch::empty() const {
    pollfd fd{line_, POLLIN, 0};
    return ::poll(&fd, 1, 0) == 0;
}

} // namespace sky::bench
