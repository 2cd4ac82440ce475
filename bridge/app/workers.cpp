#include "bridge/app/workers.h"

#include "platform/clock.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

namespace {

constexpr int kSliceMs = 20;

std::atomic<bool> stopping{false};
std::array<std::thread, 2> threads;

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
    while (ms > 0 && !stopping) {
        const int slice = std::min(ms, kSliceMs);
        sky::sleepMs(slice);
        ms -= slice;
    }
}

void askWorkersToStop() {
    stopping = true;
}

void stopWorkers() {
    stopping = true;
    for (auto& thread : threads)
        if (thread.joinable()) thread.join();
    stopping = false;
}
