#include "bridge/app/pass_wait.h"

#include "bridge/app/workers.h"
#include "bridge/panel/panel_input.h"
#include "bridge/panel/panel_link.h"
#include "bridge/sim/catalogues.h"
#include "platform/clock.h"
#include "platform/simconnect.h"
#include "platform/wait.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kPassSpacing{1};
// After the folder watch fired, the endpoint may be there a moment before it takes
// connections: the next few attempts come this soon.
constexpr milliseconds kQuickRetry{10};
constexpr int kQuickRetries = 10;

WaitPlan plan = WaitPlan::NoSimulator;
milliseconds cap{kNoSimulatorWaitCapMs};
bool capTaken = false;
std::optional<sky::FolderWatch> endpointWatch;
int quickRetries = 0;

Clock::time_point lastPass{};
milliseconds fixedPass{0};

// The panel's port as the last read saw it, and what the last wait saw of it.
HANDLE panelPort = nullptr;
int panelDescriptor = -1;
bool panelGone = false;
bool panelQuiet = false;

// The sources of one wait, in this order.
enum Source : std::size_t { Wake, Simulator, Panel, Endpoint, SourceCount };

// Whether the pass may go on without waiting for anything but the spacing.
bool workPending() {
    if (hardwareconnected.load(std::memory_order_relaxed) == 1 &&
        std::strchr(inDataBuffer, ';') != nullptr)
        return true; // a second message is buffered
    return plan == WaitPlan::Session && sky::simConnectDescriptor(hSimconnect) < 0;
}

// The standing set the wait watches, and the identities of the files in its slots.
sky::WaitSet& waitSet() {
    static sky::WaitSet set;
    return set;
}
std::uint64_t sessionIdentity = 0;
std::uint64_t endpointIdentity = 0;

// One wait on the sources; true when it ended for nothing but other entries appearing beside
// the endpoint, so the caller may wait again for what is left of its length.
bool waitOnce(milliseconds length) {
    sky::WaitSet& set = waitSet();
    sky::WakeSignal& wake = workerWakeSignal();
    set.watch(Wake, wake.descriptor());
    set.watch(Simulator, plan == WaitPlan::Session ? sky::simConnectDescriptor(hSimconnect) : -1,
              sessionIdentity);
    const bool watchPanel = hardwareconnected.load(std::memory_order_relaxed) == 1 && !panelGone;
    set.watch(Panel, watchPanel ? panelDescriptor : -1,
              reinterpret_cast<std::uintptr_t>(panelPort));
    set.watch(Endpoint,
              plan == WaitPlan::NoSimulator && endpointWatch ? endpointWatch->descriptor() : -1,
              endpointIdentity);
    std::array<sky::WaitSource, sky::kMaxWaitSources> sources{};
    set.wait(sources, length);
    if (sources[Wake].ready) wake.clear();
    bool endpointSeen = false;
    if (sources[Endpoint].ready && endpointWatch->clear()) {
        endpointSeen = true;
        quickRetries = kQuickRetries;
    }
    panelQuiet = watchPanel && panelDescriptor >= 0 && !sources[Panel].ready;
    if (sources[Panel].gone) panelGone = true; // the device went: not watched until it changes
    const bool otherSource = sources[Wake].ready || sources[Simulator].ready ||
                             sources[Simulator].gone || sources[Panel].ready || sources[Panel].gone;
    return sources[Endpoint].ready && !endpointSeen && !otherSource;
}

void waitForSources() {
    milliseconds length = cap;
    if (plan == WaitPlan::Session) {
        waitOnce(length); // no folder is watched: nothing to wait for again
        return;
    }
    if (quickRetries > 0) {
        --quickRetries;
        length = std::min(length, kQuickRetry);
    }
    const Clock::time_point end = Clock::now() + length;
    while (waitOnce(length)) {
        const auto left = std::chrono::ceil<milliseconds>(end - Clock::now());
        if (left <= milliseconds(0)) return;
        length = left;
    }
}

} // namespace

void setWaitPlan(WaitPlan next) {
    if (next == WaitPlan::NoSimulator && !endpointWatch) {
        endpointWatch.emplace(sky::simConnectFolder(), sky::simConnectEndpointName());
        ++endpointIdentity;
    } else if (next == WaitPlan::Session) {
        endpointWatch.reset();
        quickRetries = 0;
        ++sessionIdentity; // a session has just been opened: its descriptor is a new file
    }
    if (next == plan && capTaken) return;
    plan = next;
    cap = milliseconds(
        sky::waitLengthMs(next == WaitPlan::Session ? kSessionWaitCapMs : kNoSimulatorWaitCapMs));
    capTaken = true;
}

void waitForWork() {
    if (fixedPass.count() > 0) {
        std::this_thread::sleep_for(fixedPass);
        panelQuiet = false;
        return;
    }
    const Clock::time_point earliest = lastPass + kPassSpacing;
    if (workPending()) {
        panelQuiet = false;
    } else {
        waitForSources();
    }
    const Clock::time_point now = Clock::now();
    if (now < earliest) {
        std::this_thread::sleep_until(earliest);
        // The pass counts from the time it was due, not from when the sleep happened to end:
        // otherwise every overshoot of the sleep would push the passes later against the
        // simulator's frames, for good, whenever frames come as fast as the passes may.
        lastPass = earliest;
        return;
    }
    lastPass = now;
}

bool panelReadDue(HANDLE port) {
    if (port != panelPort) {
        panelPort = port;
        panelDescriptor = sky::portDescriptor(port);
        panelGone = false;
        panelQuiet = false;
        return true;
    }
    return !panelQuiet;
}

void setFixedPass(int ms) {
    fixedPass = milliseconds(ms > 0 ? ms : 0);
}

int fixedPassFromEnvironment() {
    const char* text = std::getenv("SKYBRIDGE_FIXED_PASS_MS");
    if (text == nullptr) return 0;
    const int ms = std::atoi(text);
    return ms > 0 && ms <= 1000 ? ms : 0;
}

void resetPassWait() {
    endpointWatch.reset();
    quickRetries = 0;
    panelPort = nullptr;
    panelDescriptor = -1;
    panelGone = false;
    panelQuiet = false;
    plan = WaitPlan::NoSimulator;
    capTaken = false;
}
