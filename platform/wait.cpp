#include "platform/wait.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <time.h>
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

WaitSet::WaitSet() = default;

WaitSet::~WaitSet() {
    if (fd_ >= 0) ::close(fd_);
}

void WaitSet::watch(std::size_t slot, int fd, std::uint64_t identity, bool writable) {
    if (slot >= slots_.size()) return;
    Slot& s = slots_[slot];
    if (s.fd == fd && (fd < 0 || (s.identity == identity && s.writable == writable))) return;
    s = {fd, identity, writable};
    stale_ = true;
}

// A fresh registration of every slot: the old set goes with everything registered in it, so
// no descriptor number is ever taken back for a file that may no longer be the one meant.
void WaitSet::rebuild() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::epoll_create1(EPOLL_CLOEXEC);
    stale_ = false;
    if (fd_ < 0) return;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].fd < 0) continue;
        epoll_event e{};
        e.events = slots_[i].writable ? EPOLLOUT : EPOLLIN;
        e.data.u64 = i;
        ::epoll_ctl(fd_, EPOLL_CTL_ADD, slots_[i].fd, &e); // a closed one is left out
    }
}

void WaitSet::refresh() {
    if (stale_) rebuild();
}

void WaitSet::wait(std::span<WaitSource, kMaxWaitSources> seen, std::chrono::nanoseconds timeout) {
    for (auto& s : seen) s = {};
    refresh();
    if (timeout.count() < 0) timeout = std::chrono::nanoseconds(0);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    const timespec length{static_cast<time_t>(seconds.count()),
                          static_cast<long>((timeout - seconds).count())};
    if (fd_ < 0) {
        ::nanosleep(&length, nullptr); // no set could be made: the time-out still holds
        return;
    }
    std::array<epoll_event, kMaxWaitSources> events{};
    const int n =
        ::epoll_pwait2(fd_, events.data(), static_cast<int>(events.size()), &length, nullptr);
    for (int i = 0; i < n; ++i) {
        const auto slot = static_cast<std::size_t>(events[i].data.u64);
        if (slot >= seen.size()) continue;
        seen[slot].ready = (events[i].events & (slots_[slot].writable ? EPOLLOUT : EPOLLIN)) != 0;
        seen[slot].gone = (events[i].events & (EPOLLHUP | EPOLLERR)) != 0;
    }
}

} // namespace sky
