// Lines that reach the benchmark on another thread (the stand-in's records, its data messages,
// the panel's display changes), each with its arrival time, and the waits that pick one out.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace sky::bench {

class Arrivals {
  public:
    using Clock = std::chrono::steady_clock;

    void push(const std::string& line, Clock::time_point at = Clock::now()) {
        std::lock_guard lock(mutex_);
        lines_.push_back({line, at});
        cv_.notify_all();
    }
    // Waits for the first line (from the oldest kept) equal to `line`; its time.  Lines before
    // it are dropped.
    std::optional<Clock::time_point> wait(const std::string& line,
                                          std::chrono::milliseconds timeout) {
        return waitFor([&line](const std::string& text, Clock::time_point) { return text == line; },
                       timeout);
    }
    // The same for the first line that `accept(text, time)` takes; it sees every line dropped
    // on the way, in order.
    template <typename Accept>
    std::optional<Clock::time_point> waitFor(Accept accept, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            while (!lines_.empty()) {
                auto [text, at] = lines_.front();
                lines_.pop_front();
                if (accept(text, at)) return at;
            }
            if (cv_.wait_until(lock, deadline) == std::cv_status::timeout && lines_.empty())
                return std::nullopt;
        }
    }

    // Two lines that one cause sends together, `first` then `second`: the time of the first
    // line equal to `second`, and that of the line taken just before it if that one equals
    // `first`.  A `first` followed by anything else is another cause's, never paired.
    struct Pair {
        std::optional<Clock::time_point> first; // none when `second` came without it
        Clock::time_point second;
    };
    std::optional<Pair> waitPair(const std::string& first, const std::string& second,
                                 std::chrono::milliseconds timeout) {
        std::optional<Clock::time_point> previous, paired;
        const auto at = waitFor(
            [&](const std::string& text, Clock::time_point time) {
                if (text == second) {
                    paired = previous;
                    return true;
                }
                previous = text == first ? std::optional(time) : std::nullopt;
                return false;
            },
            timeout);
        if (!at) return std::nullopt;
        return Pair{paired, *at};
    }

    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::pair<std::string, Clock::time_point>> lines_;
};

} // namespace sky::bench
