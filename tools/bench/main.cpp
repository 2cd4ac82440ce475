// skybridge-bench: measures skybridge between the simulator stand-in (stock aircraft
// scenario, on a local socket) and the panel emulator (on a pseudo-terminal):
//   (a) panel message written -> event and variable write recorded by the stand-in;
//   (b) simulator value changed -> command read by the panel emulator;
//   (c) skybridge's CPU time per minute of wall time, idle and with a knob turning;
//   (d) commands received per changed display value.
// Usage: skybridge-bench [--skybridge PATH] [--samples N] [--cpu-seconds S]
#include "tools/rig/rig.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kDeadline{30000};

struct Settings {
    std::string skybridge = SKYBRIDGE_EXE;
    int samples = 1000;
    int cpuSeconds = 20;
};

// Lines that arrive on another thread, each with its arrival time.
class Arrivals {
  public:
    void push(const std::string& line) {
        const auto at = Clock::now();
        std::lock_guard lock(mutex_);
        lines_.push_back({line, at});
        cv_.notify_all();
    }
    // Waits for the first line (from the oldest kept) equal to `line`; its time.  Lines before
    // it are dropped.
    std::optional<Clock::time_point> wait(const std::string& line, milliseconds timeout) {
        std::unique_lock lock(mutex_);
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            while (!lines_.empty()) {
                auto [text, at] = lines_.front();
                lines_.pop_front();
                if (text == line) return at;
            }
            if (cv_.wait_until(lock, deadline) == std::cv_status::timeout && lines_.empty())
                return std::nullopt;
        }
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

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Summary {
    std::size_t n = 0;
    double median = 0, p99 = 0, max = 0;
};

Summary summarise(std::vector<double> v) {
    Summary s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.n = v.size();
    s.median = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, (v.size() * 99 + 99) / 100 - 1)];
    s.max = v.back();
    return s;
}

void print(const char* what, const Summary& s) {
    std::printf("%-58s n=%zu  median %.3f ms  p99 %.3f ms  max %.3f ms\n", what, s.n, s.median,
                s.p99, s.max);
}

standin::Scenario stockScenario(double frameHz) {
    std::string error;
    auto scenario =
        standin::loadScenario(std::filesystem::path(SKY_SCENARIOS) / "stock-a20n-2024.json", error);
    if (!scenario) {
        std::fprintf(stderr, "scenario: %s\n", error.c_str());
        std::exit(2);
    }
    scenario->frameHz = frameHz;
    return *scenario;
}

// A rig with the bridge started and settled, and the stand-in's records and the panel's
// display changes timed.
struct Bench {
    Bench(const Settings& settings, double frameHz)
        : rig({settings.skybridge, stockScenario(frameHz), sky::rig::setUpRun(stockSetup)}) {
        rig.sim().setRecordListener([this](const std::string& line) {
            // "<ms>\t<kind>\t<fields>": keep kind and the first two fields.
            std::string rest = line.substr(line.find('\t') + 1);
            std::size_t cut = rest.find('\t');
            for (int i = 0; i < 2 && cut != std::string::npos; ++i) cut = rest.find('\t', cut + 1);
            sim.push(rest.substr(0, cut));
        });
        rig.panel().setChangeListener([this](const std::string& line) { panel.push(line); });
        rig.startBridge();
        if (!rig.settle(kDeadline) ||
            !sky::rig::waitFor([&] { return rig.panel().display().altitude == 5000; }, kDeadline)) {
            std::fprintf(stderr, "the bridge did not settle\n%s\n%s\n", rig.bridgeLog().c_str(),
                         rig.bridgeOutput().c_str());
            std::exit(1);
        }
    }
    Arrivals sim, panel;
    sky::rig::Rig rig;
};

void fail(const char* what) {
    std::fprintf(stderr, "timed out: %s\n", what);
    std::exit(1);
}

// (a) Heading-knob messages with a value: each reaches the stand-in as the add-on's "show
// heading" event and a write of the heading variable, in the same pass.
void panelToSimulator(Bench& b, int samples) {
    std::vector<double> toEvent, toWrite;
    std::mt19937 random(7);
    for (int i = 0; i < samples; ++i) {
        const int heading = 1 + i % 359;
        const std::string message = "3," + std::to_string(heading) + ";";
        b.sim.clear();
        const auto sent = Clock::now();
        b.rig.panel().send(message);
        const auto event = b.sim.wait("event\tKorventhal-lvar_access.showh\t0", kDeadline);
        const auto write = b.sim.wait(
            "write\tAUTOPILOT HEADING LOCK DIR:3\t" + std::to_string(heading), kDeadline);
        if (!event || !write) fail("panel to simulator");
        toEvent.push_back(ms(*event - sent));
        toWrite.push_back(ms(*write - sent));
        // Messages apart, at random phases of the bridge's 1 ms pass.
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 3000));
    }
    print("(a) knob message -> add-on event recorded", summarise(toEvent));
    print("(a) knob message -> variable write recorded", summarise(toWrite));
}

// (b) and (d): the speed, heading and altitude changed in turn in the simulator; each change
// waits for its command on the panel.  Afterwards every value command the panel received is
// counted against the changes made.
void simulatorToPanel(Bench& b, int samples, double frameHz, const char* label) {
    struct Slot {
        const char* variable;
        const char* window;
        char letter;
        int base;
    };
    const Slot slots[] = {{"AUTOPILOT AIRSPEED HOLD VAR:1", "speed window", 'S', 200},
                          {"AUTOPILOT HEADING LOCK DIR:3", "heading window", 'H', 10},
                          {"AUTOPILOT ALTITUDE LOCK VAR:3", "altitude window", 'A', 10000}};
    // The gates may still be closed after earlier panel input: wait them out.
    std::this_thread::sleep_for(milliseconds(2000));
    b.rig.panel().clearReceived();
    std::vector<double> latency;
    int changes[3] = {0, 0, 0};
    std::mt19937 random(11);
    for (int i = 0; i < samples; ++i) {
        const int k = i % 3;
        const Slot& s = slots[k];
        const int value = s.base + (i / 3) % 300;
        b.panel.clear();
        const auto changed = Clock::now();
        b.rig.sim().setVariable(s.variable, static_cast<double>(value));
        const auto shown =
            b.panel.wait(std::string(s.window) + ": " + std::to_string(value), kDeadline);
        if (!shown) fail("simulator to panel");
        latency.push_back(ms(*shown - changed));
        ++changes[k];
        // Changes apart, at random phases of the stand-in's frame: the command arrives just
        // after a frame, and a fixed pause would keep every change at one phase.
        std::this_thread::sleep_for(std::chrono::microseconds(
            2000 + random() % static_cast<unsigned>(1e6 / frameHz + 3000)));
    }
    std::this_thread::sleep_for(milliseconds(1000)); // anything late or repeated arrives
    print(label, summarise(latency));

    int sent[3] = {0, 0, 0};
    for (const auto& c : b.rig.panel().commands())
        for (int k = 0; k < 3; ++k)
            if (c.letter == slots[k].letter) ++sent[k];
    int allSent = 0, allChanges = 0;
    for (int k = 0; k < 3; ++k) {
        std::printf("(d) %-15s changes %d, commands %d, per change %.3f\n", slots[k].window,
                    changes[k], sent[k], static_cast<double>(sent[k]) / changes[k]);
        allSent += sent[k];
        allChanges += changes[k];
    }
    std::printf("(d) all three windows: %.3f commands per changed slot\n",
                static_cast<double>(allSent) / allChanges);
}

// CPU time (user + system) of a process so far, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// (c) CPU time over `seconds` of wall time, while `during` runs (or idle), scaled to a minute.
void cpuPerMinute(Bench& b, int seconds, const char* label, bool knobTurning) {
    const pid_t pid = b.rig.bridgePid();
    const double cpu0 = cpuSeconds(pid);
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    int detent = 0;
    while (Clock::now() < end) {
        if (knobTurning) {
            // A knob turned steadily: 20 detents a second, each with the new heading.
            b.rig.panel().send("3," + std::to_string(1 + detent++ % 359) + ";");
            std::this_thread::sleep_for(milliseconds(50));
        } else {
            std::this_thread::sleep_for(milliseconds(100));
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpuSeconds(pid) - cpu0;
    std::printf("(c) %-40s %.2f s CPU per minute (%.3f %% of one core; %.1f s measured, scaled)\n",
                label, cpu * 60.0 / wall, cpu / wall * 100.0, wall);
}

Settings parse(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--skybridge" && i + 1 < argc)
            s.skybridge = argv[++i];
        else if (a == "--samples" && i + 1 < argc)
            s.samples = std::max(1, std::atoi(argv[++i]));
        else if (a == "--cpu-seconds" && i + 1 < argc)
            s.cpuSeconds = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: skybridge-bench [--skybridge PATH] [--samples N] "
                                 "[--cpu-seconds S]\n");
            std::exit(2);
        }
    }
    return s;
}

} // namespace

int main(int argc, char** argv) {
    const Settings settings = parse(argc, argv);
    std::printf("skybridge: %s\nsamples per latency: %d\n", settings.skybridge.c_str(),
                settings.samples);
    {
        Bench b(settings, 30);
        std::printf("-- stock scenario as shipped: 30 simulation frames per second\n");
        cpuPerMinute(b, settings.cpuSeconds, "connected, idle", false);
        cpuPerMinute(b, settings.cpuSeconds, "connected, heading knob turning", true);
        panelToSimulator(b, settings.samples);
        simulatorToPanel(b, settings.samples, 30,
                         "(b) simulator value changed -> command read (30 Hz frames)");
    }
    {
        Bench b(settings, 1000);
        std::printf("-- the same at 1000 simulation frames per second (frame wait <= 1 ms)\n");
        simulatorToPanel(b, settings.samples, 1000,
                         "(b) simulator value changed -> command read (1000 Hz)");
        cpuPerMinute(b, settings.cpuSeconds, "connected, idle, 1000 Hz frames", false);
    }
    return 0;
}
