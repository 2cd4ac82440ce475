#include "bridge/app/workers.h"

#include "platform/clock.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace {

constexpr std::size_t kWorkers = 2;

std::atomic<bool> stopping{false};
std::array<std::thread, kWorkers> threads;

// The waits' wake-ups: a count per worker under one lock.  Each worker remembers the count its
// last wait ended on (from its start on), so a wake-up posted while it was busy (between a look
// at a flag and its next wait) ends that next wait at once instead of being lost.
std::mutex wakeMutex;
std::condition_variable wakeCv;
std::array<std::uint64_t, kWorkers> wakeCounts{};
thread_local int self = -1; // the worker this thread runs, if any
thread_local std::uint64_t wakesSeen = 0;

std::size_t indexOf(Worker which) {
    return static_cast<std::size_t>(which);
}

void notifyAll() {
    wakeCv.notify_all();
    workerWakeSignal().post();
}

} // namespace

void startWorker(Worker which, std::function<void()> body, std::function<void()> completed) {
    auto& thread = threads[indexOf(which)];
    if (thread.joinable()) return;
    thread = std::thread([which, body = std::move(body), completed = std::move(completed)] {
        self = static_cast<int>(indexOf(which));
        ::pthread_setname_np(::pthread_self(),
                             which == Worker::MSFSworker ? "MSFSworker" : "SERIALSTATUS");
        {
            std::lock_guard lock(wakeMutex);
            wakesSeen = wakeCounts[indexOf(which)];
        }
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
    if (self < 0) {
        wakeCv.wait_for(lock, length, [] { return stopping.load(); });
        return;
    }
    const auto index = static_cast<std::size_t>(self);
    wakeCv.wait_for(lock, length, [index] { return stopping || wakeCounts[index] != wakesSeen; });
    wakesSeen = wakeCounts[index];
}

void wakeWorker(Worker which) {
    {
        std::lock_guard lock(wakeMutex);
        ++wakeCounts[indexOf(which)];
    }
    wakeCv.notify_all();
    if (which == Worker::MSFSworker) workerWakeSignal().post();
}

void wakeWorkers() {
    wakeWorker(Worker::MSFSworker);
    wakeWorker(Worker::SERIALSTATUS);
}

sky::WakeSignal& workerWakeSignal() {
    static sky::WakeSignal signal;
    return signal;
}

void askWorkersToStop() {
    {
        std::lock_guard lock(wakeMutex);
        stopping = true;
    }
    notifyAll();
}

void stopWorkers() {
    askWorkersToStop();
    for (auto& thread : threads)
        if (thread.joinable()) thread.join();
    stopping = false;
}
