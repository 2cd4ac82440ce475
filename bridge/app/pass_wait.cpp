#include "bridge/app/pass_wait.h"

#include "bridge/app/workers.h"
#include "bridge/panel/panel_input.h"
#include "bridge/panel/panel_link.h"
#include "bridge/sim/catalogues.h"
#include "platform/clock.h"
#include "platform/simconnect.h"
#include "platform/wait.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kPassSpacing{1};

WaitPlan plan = WaitPlan::NoSimulator;
milliseconds cap{kNoSimulatorWaitCapMs};
bool capTaken = false;

Clock::time_point lastPass{};
milliseconds fixedPass{0};

// The panel's port as the last read saw it, and what the last wait saw of it.
HANDLE panelPort = nullptr;
bool panelGone = false;
bool panelQuiet = false;

// The sources of one wait, in this order.
enum Source : std::size_t { Wake, Simulator, Panel, SourceCount };

// Whether the pass may go on without waiting for anything but the spacing.
bool workPending() {
    if (plan != WaitPlan::Tray && hardwareconnected.load(std::memory_order_relaxed) == 1 &&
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

// Open attempts are numbered apart from sessions, so that an attempt's descriptor is never
// taken for a session's of the same number.
constexpr std::uint64_t kAttemptIdentity = std::uint64_t{1} << 63;

// One wait on the sources, for at most `length`.  Without a session, the simulator's source is
// the open attempt under way, and the wait ends when that is to be given up or (but in the
// tray) when the next attempt is due.
void waitForSources(milliseconds length) {
    sky::WaitSet& set = waitSet();
    sky::WakeSignal& wake = workerWakeSignal();
    set.watch(Wake, wake.descriptor());
    if (plan == WaitPlan::Session) {
        set.watch(Simulator, sky::simConnectDescriptor(hSimconnect), sessionIdentity);
    } else {
        const sky::SimConnectOpening opening = sky::simConnectOpening();
        set.watch(Simulator, opening.fd, kAttemptIdentity | opening.identity, opening.connecting);
        if (opening.fd >= 0) length = std::min(length, milliseconds(opening.timeoutMs));
        if (opening.pauseMs > 0 && plan == WaitPlan::NoSimulator)
            length = std::min(length, milliseconds(opening.pauseMs));
    }
    const bool watchPanel = plan != WaitPlan::Tray &&
                            hardwareconnected.load(std::memory_order_relaxed) == 1 && !panelGone;
    bool panelWatched = false;
    {
        // Discovery may close the port on its own thread at any time: the descriptor is held
        // while it is registered, so its number cannot meanwhile have become another file's.
        // Once closed, the port simply drops out of the registration.
        const sky::PortDescriptor panel =
            watchPanel ? sky::portDescriptor(panelPort) : sky::PortDescriptor{};
        panelWatched = panel.fd >= 0;
        set.watch(Panel, panel.fd, reinterpret_cast<std::uintptr_t>(panelPort));
        set.refresh();
    }
    std::array<sky::WaitSource, sky::kMaxWaitSources> sources{};
    set.wait(sources, length);
    if (sources[Wake].ready) wake.clear();
    panelQuiet = panelWatched && !sources[Panel].ready;
    if (sources[Panel].gone) panelGone = true; // the device went: not watched until it changes
}

// The cap of each plan, in the order of WaitPlan.
constexpr std::array<int, 3> kCaps{kSessionWaitCapMs, kNoSimulatorWaitCapMs, kTrayWaitCapMs};

} // namespace

void setWaitPlan(WaitPlan next) {
    if (next == WaitPlan::Session)
        ++sessionIdentity; // a session has just been opened: its descriptor is a new file
    if (next == plan && capTaken) return;
    plan = next;
    cap = milliseconds(sky::waitLengthMs(kCaps[static_cast<std::size_t>(next)]));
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
        waitForSources(cap);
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
    panelPort = nullptr;
    panelGone = false;
    panelQuiet = false;
    plan = WaitPlan::NoSimulator;
    capTaken = false;
}
