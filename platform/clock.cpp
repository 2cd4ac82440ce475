/*
 * Routes waits and wait lengths through replaceable functions, guarded by one mutex; an empty
 * function means the real behaviour.
 */
#include "platform/clock.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace sky {
namespace {
std::mutex fnMutex;
SleepFn current;
WaitLengthFn currentLength;
} // namespace

void sleepMs(int ms) {
    SleepFn fn;
    {
        // The function is copied under the lock and called after its release, so a long wait does
        // not block other callers or a replacement.
        std::lock_guard lock(fnMutex);
        fn = current;
    }
    if (fn) {
        fn(ms);
        return;
    }
    // Zero or negative waits return at once, though a replacement function still receives them.
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

SleepFn setSleepFunction(SleepFn fn) {
    std::lock_guard lock(fnMutex);
    SleepFn previous = std::move(current);
    current = std::move(fn);
    return previous;
}

int waitLengthMs(int ms) {
    WaitLengthFn fn;
    {
        std::lock_guard lock(fnMutex);
        fn = currentLength;
    }
    // The length function also runs outside the lock.
    return fn ? fn(ms) : ms;
}

WaitLengthFn setWaitLengthFunction(WaitLengthFn fn) {
    std::lock_guard lock(fnMutex);
    WaitLengthFn previous = std::move(currentLength);
    currentLength = std::move(fn);
    return previous;
}

} // namespace sky
