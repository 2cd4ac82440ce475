// Waits of the programs (the 1000 ms probe waits, the installer's looks, the
// workers' periods).  They all go through sleepMs, or take their length from
// waitLengthMs when another thread may cut them short, so that tests can shorten
// them; the programs themselves wait the real time.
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

// How long a wait of `ms` that can be woken early really lasts: `ms` itself, unless tests
// replaced the length function.
int waitLengthMs(int ms);

// Replaces the length function; an empty function restores the real lengths.  Returns the
// previous one.
using WaitLengthFn = std::function<int(int ms)>;
WaitLengthFn setWaitLengthFunction(WaitLengthFn fn);

// Scoped replacement for tests: ScopedWaitLength s([](int ms){ return ms / 10; });
class ScopedWaitLength {
  public:
    explicit ScopedWaitLength(WaitLengthFn fn) : previous_(setWaitLengthFunction(std::move(fn))) {}
    ~ScopedWaitLength() { setWaitLengthFunction(std::move(previous_)); }
    ScopedWaitLength(const ScopedWaitLength&) = delete;
    ScopedWaitLength& operator=(const ScopedWaitLength&) = delete;

  private:
    WaitLengthFn previous_;
};

} // namespace sky
