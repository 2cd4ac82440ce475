// The probes' two 1000 ms waits, made short but sure for tests.  A probe waits once after
// opening its port and once after writing its request: the first wait returns at once, the
// second as soon as the emulators have taken the request in and answered it (an emulator
// counts a read as handled only once its answer is written), within a generous deadline.
// So a loaded machine makes a test slower, never wrong.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>

#include "platform/clock.h"

namespace fwtest {

class ProbeWaits {
  public:
    // `handled`: the bytes all emulators of the test have handled so far.
    explicit ProbeWaits(std::function<std::size_t()> handled)
        : handled_(std::move(handled)), sleep_([this](int) { wait(); }) {}

  private:
    void wait() {
        if (++waits_ % 2 == 1) { // after opening: nothing to wait for
            before_ = handled_();
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (handled_() <= before_ && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    std::function<std::size_t()> handled_;
    std::size_t waits_ = 0;
    std::size_t before_ = 0;
    sky::ScopedSleep sleep_;
};

} // namespace fwtest
