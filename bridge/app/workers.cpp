#include "bridge/app/workers.h"

#include "platform/clock.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace {

std::atomic<bool> stopping{false};
std::array<std::thread, 2> threads;

// The waits' wake-up: a count of wake-ups under its lock, so that one that comes while a
// worker is about to wait is not lost.
std::mutex wakeMutex;
std::condition_variable wakeCv;
std::uint64_t wakeCount = 0;

void wakeAll() {
    {
        std::lock_guard lock(wakeMutex);
        ++wakeCount;
    }
    wakeCv.notify_all();
}

} // namespace

void startWorker(Worker which, std::function<void()> body, std::function<void()> completed) {
    auto& thread = threads[static_cast<std::size_t>(which)];
    if (thread.joinable()) return;
    thread = std::thread([body = std::move(body), completed = std::move(completed)] {
        body();
        if (completed && !stopping) completed();
    });
}

bool workersStopping() {
    return stopping;
}

void workerSleep(int ms) {
    if (ms <= 0 || stopping) return;
    const auto length = std::chrono::milliseconds(sky::waitLengthMs(ms));
    std::unique_lock lock(wakeMutex);
    const std::uint64_t seen = wakeCount;
    wakeCv.wait_for(lock, length, [seen] { return stopping || wakeCount != seen; });
}

void wakeWorkers() {
    wakeAll();
}

void askWorkersToStop() {
    stopping = true;
    wakeAll();
}

void stopWorkers() {
    askWorkersToStop();
    for (auto& thread : threads)
        if (thread.joinable()) thread.join();
    stopping = false;
}
