#include "platform/wait.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace sky {

WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeSignal::~WakeSignal() {
    if (fd_ >= 0) ::close(fd_);
}

void WakeSignal::post() {
    const std::uint64_t one = 1;
    // A full counter (never in practice) is still readable, so a failed write loses nothing.
    [[maybe_unused]] const auto n = ::write(fd_, &one, sizeof one);
}

void WakeSignal::clear() {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto n = ::read(fd_, &count, sizeof count);
}

FolderWatch::FolderWatch(const std::filesystem::path& folder)
    : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0) return;
    if (::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR) < 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FolderWatch::~FolderWatch() {
    if (fd_ >= 0) ::close(fd_);
}

void FolderWatch::clear() {
    if (fd_ < 0) return;
    alignas(inotify_event) char notices[4096];
    for (;;) {
        const auto n = ::read(fd_, notices, sizeof notices);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        return;
    }
}

void waitReadable(std::span<WaitSource> sources, std::chrono::nanoseconds timeout) {
    std::array<pollfd, kMaxWaitSources> fds{};
    const std::size_t count = std::min(sources.size(), fds.size());
    for (std::size_t i = 0; i < count; ++i) {
        fds[i] = {sources[i].fd, POLLIN, 0}; // a negative descriptor is left out by poll
        sources[i].ready = false;
        sources[i].gone = false;
    }
    if (timeout.count() < 0) timeout = std::chrono::nanoseconds(0);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    const timespec length{static_cast<time_t>(seconds.count()),
                          static_cast<long>((timeout - seconds).count())};
    if (::ppoll(fds.data(), count, &length, nullptr) <= 0) return;
    for (std::size_t i = 0; i < count; ++i) {
        sources[i].ready = (fds[i].revents & POLLIN) != 0;
        sources[i].gone = (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }
}

} // namespace sky
