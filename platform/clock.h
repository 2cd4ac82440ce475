// Waits of the programs (the 1000 ms probe waits, the installer's looks, the
// workers' periods).  They all go through sleepMs so that tests can shorten them;
// the programs themselves wait the real time.
#pragma once

#include <functional>

namespace sky {

// Waits `ms` milliseconds through the current wait function (the real wait by default).
void sleepMs(int ms);

// Replaces the wait function; an empty function restores the real wait.
// Returns the previous one.  Not for use while other threads are waiting.
using SleepFn = std::function<void(int ms)>;
SleepFn setSleepFunction(SleepFn fn);

// Scoped replacement for tests: ScopedSleep s([](int ms){ real_sleep(ms / 100); });
class ScopedSleep {
  public:
    explicit ScopedSleep(SleepFn fn) : previous_(setSleepFunction(std::move(fn))) {}
    ~ScopedSleep() { setSleepFunction(std::move(previous_)); }
    ScopedSleep(const ScopedSleep&) = delete;
    ScopedSleep& operator=(const ScopedSleep&) = delete;

  private:
    SleepFn previous_;
};

} // namespace sky
