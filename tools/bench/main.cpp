// skybridge-bench: measures skybridge between the simulator stand-in (stock aircraft
// scenario, on a loopback TCP port) and the panel emulator (on a pseudo-terminal):
//   (a) panel message written -> event and variable write recorded by the stand-in;
//   (b) simulator value changed -> command read by the panel emulator, and the bridge's own
//       share of it (the changed value's message handed to the socket -> command read);
//   (c) skybridge's CPU time per minute of wall time, idle and with a knob turning;
//   (d) commands received per changed display value;
//   (e) idle CPU, the simulator worker's wake-ups and the threads in four states (simulator
//       and panel each connected or absent).
//   (f) start-up to the simulator session with Steam's library list naming none or thousands
//       of folders, for the bridge and, side by side, another build of it (--before);
//   (g) the panel served while no simulator answers: nothing at the simulator's port, or a peer
//       that takes the connection and never answers the open call (a simulator still
//       loading): panel message -> read by the bridge, messages taken per second from a burst,
//       and idle CPU and wake-ups, for the bridge and, side by side, --before.
// (a), (b) and (e) are measured for the bridge and, in the same run, for a 20 Hz polling peer:
// the same program started with a fixed 50 ms pass (SKYBRIDGE_FIXED_PASS_MS).
// Usage: skybridge-bench [--skybridge PATH] [--before PATH] [--samples N] [--cpu-seconds S]
//                        [--idle-seconds S] [--only stock|peer|fast|idle|startup|opening]
#include "platform/simconnect_wire.h"
#include "tools/bench/arrivals.h"
#include "tools/bench/line_watch.h"
#include "tools/rig/rig.h"
#include "tools/simulator/test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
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
constexpr int kPeerPassMs = 50;

struct Settings {
    std::string skybridge = SKYBRIDGE_EXE;
    int samples = 1000;
    int peerSamples = 300;
    int cpuSeconds = 20;
    int idleSeconds = 60;
    std::string before; // another build of the bridge, timed beside it in (f) and (g)
    // One part: "stock", "peer", "fast", "idle", "startup" or "opening"; empty for all.
    std::string only;
};

using sky::bench::Arrivals;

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

void print(const std::string& what, const Summary& s) {
    std::printf("%-66s n=%zu  median %.3f ms  p99 %.3f ms  max %.3f ms\n", what.c_str(), s.n,
                s.median, s.p99, s.max);
}

// The upper percentiles of `v`, where a tail shows whether it is a few stragglers or a band
// (such as the messages that arrive within the pass spacing after a frame's pass).
void printTail(const std::string& what, std::vector<double> v) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    std::printf("    tail of %s:", what.c_str());
    for (const double q : {90.0, 95.0, 97.0, 98.0, 99.0, 99.5}) {
        const auto at = std::min(v.size() - 1, static_cast<std::size_t>(q / 100.0 * v.size()));
        std::printf(" p%g %.3f ms", q, v[at]);
    }
    std::printf("\n");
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

// The program under measure: the bridge as it is, or the polling peer.
struct Subject {
    const char* name;
    int fixedPassMs; // 0: the bridge's own wait
};
constexpr Subject kBridge{"skybridge", 0};
constexpr Subject kPeer{"20 Hz poller", kPeerPassMs};

// A rig with the bridge started and settled, and the stand-in's records, its data messages
// and the panel's display changes timed.
struct Bench {
    Bench(const Settings& settings, double frameHz, const Subject& subject)
        : subject(subject),
          rig({settings.skybridge, stockScenario(frameHz), sky::rig::setUpRun(stockSetup)}) {
        rig.sim().setRecordListener([this](const std::string& line) {
            // "<ms>\t<kind>\t<fields>": keep kind and the first two fields.
            std::string rest = line.substr(line.find('\t') + 1);
            std::size_t cut = rest.find('\t');
            for (int i = 0; i < 2 && cut != std::string::npos; ++i) cut = rest.find('\t', cut + 1);
            sim.push(rest.substr(0, cut));
        });
        rig.sim().setDataSentListener([this](DWORD requestId, std::uint64_t frame) {
            dataSent.push(std::to_string(requestId) + " " + std::to_string(frame));
        });
        rig.panel().setChangeListener([this](const std::string& line) { panel.push(line); });
        if (subject.fixedPassMs > 0)
            ::setenv("SKYBRIDGE_FIXED_PASS_MS", std::to_string(subject.fixedPassMs).c_str(), 1);
        rig.startBridge();
        ::unsetenv("SKYBRIDGE_FIXED_PASS_MS");
        if (!rig.settle(kDeadline) ||
            !sky::rig::waitFor([&] { return rig.panel().display().altitude == 5000; }, kDeadline)) {
            std::fprintf(stderr, "%s did not settle\n%s\n%s\n", subject.name,
                         rig.bridgeLog().c_str(), rig.bridgeOutput().c_str());
            std::exit(1);
        }
    }
    // The request the bridge reads `variable` by, in its latest session.
    DWORD requestFor(const std::string& variable) {
        const auto info = rig.sim().session(rig.sim().sessionCount() - 1);
        for (const auto& [defineId, data] : info.dataDefinitions)
            for (const auto& datum : data)
                if (datum.name == variable)
                    for (const auto& [requestId, request] : info.dataRequests)
                        if (request.defineId == defineId) return requestId;
        std::fprintf(stderr, "%s: no request reads %s\n", subject.name, variable.c_str());
        std::exit(1);
    }
    std::string label(const char* what) const {
        return std::string(what) + " [" + subject.name + "]";
    }

    Subject subject;
    Arrivals sim, dataSent, panel;
    sky::rig::Rig rig;
};

void fail(const char* what) {
    std::fprintf(stderr, "timed out: %s\n", what);
    std::exit(1);
}

// (a) Heading-knob messages with a value: each reaches the stand-in as the add-on's "show
// heading" event and a write of the heading variable, in the same pass, the event first.  Every
// knob message makes the same event, so an event alone could be another message's (one left
// from the knob turning before, say): the event timed is the one recorded just before the write
// that carries this message's heading, which differs from the message's before it.
void panelToSimulator(Bench& b, int samples) {
    std::vector<double> toEvent, toWrite;
    int unpaired = 0;
    std::mt19937 random(7);
    for (int i = 0; i < samples; ++i) {
        const int heading = 1 + i % 359;
        const std::string message = "3," + std::to_string(heading) + ";";
        b.sim.clear();
        const auto sent = Clock::now();
        b.rig.panel().send(message);
        const auto records = b.sim.waitPair(
            "event\tKorventhal-lvar_access.showh\t0",
            "write\tAUTOPILOT HEADING LOCK DIR:3\t" + std::to_string(heading), kDeadline);
        if (!records) fail("panel to simulator");
        if (records->first)
            toEvent.push_back(ms(*records->first - sent));
        else
            ++unpaired;
        toWrite.push_back(ms(records->second - sent));
        // Messages apart, at random phases of the bridge's pass.
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 3000));
    }
    print(b.label("(a) knob message -> add-on event recorded"), summarise(toEvent));
    printTail("(a) to the event", toEvent);
    print(b.label("(a) knob message -> variable write recorded"), summarise(toWrite));
    std::printf("(a) writes without their event just before them: %d of %d [%s]\n", unpaired,
                samples, b.subject.name);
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
    DWORD requests[3];
    for (int k = 0; k < 3; ++k) requests[k] = b.requestFor(slots[k].variable);
    // The gates may still be closed after earlier panel input: wait them out.
    std::this_thread::sleep_for(milliseconds(2000));
    b.rig.panel().clearReceived();
    std::vector<double> latency, share;
    int changes[3] = {0, 0, 0};
    std::mt19937 random(11);
    for (int i = 0; i < samples; ++i) {
        const int k = i % 3;
        const Slot& s = slots[k];
        const int value = s.base + (i / 3) % 300;
        b.panel.clear();
        b.dataSent.clear();
        const auto changed = Clock::now();
        // The first frame made after the change carries it (a frame already being handed over
        // when the change was made does not).
        const std::uint64_t before =
            b.rig.sim().setVariable(s.variable, static_cast<double>(value));
        const std::string request = std::to_string(requests[k]) + " ";
        const auto readable = b.dataSent.waitFor(
            [&](const std::string& line, Clock::time_point) {
                return line.starts_with(request) &&
                       std::stoull(line.substr(request.size())) > before;
            },
            kDeadline);
        const auto shown =
            b.panel.wait(std::string(s.window) + ": " + std::to_string(value), kDeadline);
        if (!readable || !shown) fail("simulator to panel");
        latency.push_back(ms(*shown - changed));
        share.push_back(ms(*shown - *readable));
        ++changes[k];
        // Changes apart, at random phases of the stand-in's frame: the command arrives just
        // after a frame, and a fixed pause would keep every change at one phase.
        std::this_thread::sleep_for(std::chrono::microseconds(
            2000 + random() % static_cast<unsigned>(1e6 / frameHz + 3000)));
    }
    std::this_thread::sleep_for(milliseconds(1000)); // anything late or repeated arrives
    print(b.label(label), summarise(latency));
    print(b.label("(b) its share: value's message on the socket -> command read"),
          summarise(share));
    printTail("(b) its share", share);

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
    std::printf("(d) all three windows: %.3f commands per changed slot [%s]\n",
                static_cast<double>(allSent) / allChanges, b.subject.name);
}

// Calls `visit(folder, name)` for each thread of the process: its /proc folder and its name.
template <typename Visit> void forEachThread(pid_t pid, Visit visit) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string base = tasks + "/" + entry->d_name;
        std::string name;
        std::getline(std::ifstream(base + "/comm"), name);
        visit(base, name);
    }
    ::closedir(dir);
}

// Context switches so far (voluntary + involuntary: each ends a wait or a time slice) of the
// process's thread named `thread`, or -1 when it has none.
long long switchesOf(pid_t pid, const std::string& thread) {
    long long total = -1;
    forEachThread(pid, [&](const std::string& base, const std::string& name) {
        if (name != thread) return;
        std::ifstream status(base + "/status");
        total = 0;
        for (std::string line; std::getline(status, line);)
            if (line.find("ctxt_switches:") != std::string::npos)
                total += std::stoll(line.substr(line.find(':') + 1));
    });
    return total;
}

// CPU time so far of each thread of the process, by thread name, in seconds (the scheduler's
// own count, to the nanosecond: the tick-based figures of /proc/<pid>/stat are too coarse to
// split a fraction of a percent between threads).
std::vector<std::pair<std::string, double>> threadSeconds(pid_t pid) {
    std::vector<std::pair<std::string, double>> out;
    forEachThread(pid, [&](const std::string& base, const std::string& name) {
        unsigned long long ns = 0;
        std::ifstream(base + "/schedstat") >> ns;
        auto at = std::find_if(out.begin(), out.end(), [&](auto& p) { return p.first == name; });
        if (at == out.end()) {
            out.emplace_back(name, 0.0);
            at = out.end() - 1;
        }
        at->second += static_cast<double>(ns) / 1e9;
    });
    std::sort(out.begin(), out.end());
    return out;
}

// The process's threads now: how many, and their names with a count where one repeats.
std::string threadList(pid_t pid) {
    std::map<std::string, int> byName;
    int total = 0;
    forEachThread(pid, [&](const std::string&, const std::string& name) {
        ++byName[name];
        ++total;
    });
    std::string out = std::to_string(total) + " (";
    for (const auto& [name, count] : byName) {
        if (out.back() != '(') out += ", ";
        out += name + (count > 1 ? " x" + std::to_string(count) : "");
    }
    return out + ")";
}

// Page faults of a process so far that had to wait for the disk (all its threads).
long long majorFaults(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the name (which may hold spaces) from the state on: majflt is the tenth.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 0; i < 10; ++i) rest >> field;
    return std::atoll(field.c_str());
}

// CPU time of a process so far, in seconds: the sum over its threads of the scheduler's own
// count (a thread that ends inside a measured window takes the time it had before the window
// out of the difference: Qt's pool threads of the start-up do, in the first window after it).
double cpuSeconds(pid_t pid) {
    double total = 0;
    for (const auto& [name, seconds] : threadSeconds(pid)) total += seconds;
    return total;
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

// A program measured idle: its name in the tables and its process.
struct Idler {
    std::string name;
    pid_t pid;
};

// (e) and (g): the programs idle side by side in one state for `seconds`: CPU share of one core
// and the simulator worker's wake-ups per second.
void idleState(const std::vector<Idler>& programs, int seconds, const char* part,
               const char* state) {
    struct Start {
        double cpu;
        long long switches;
        std::vector<std::pair<std::string, double>> threads;
    };
    std::vector<Start> starts;
    for (const Idler& p : programs)
        starts.push_back(
            {cpuSeconds(p.pid), switchesOf(p.pid, "MSFSworker"), threadSeconds(p.pid)});
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const Idler& p = programs[i];
        const double cpu = cpuSeconds(p.pid) - starts[i].cpu;
        const long long switches = switchesOf(p.pid, "MSFSworker");
        std::printf("%s %-48s %-13s %.3f %% of one core, %.1f worker wake-ups/s (%.1f s)\n", part,
                    state, p.name.c_str(), cpu / wall * 100.0,
                    switches < 0 || starts[i].switches < 0
                        ? -1.0
                        : static_cast<double>(switches - starts[i].switches) / wall,
                    wall);
        std::printf("    threads: %s\n", threadList(p.pid).c_str());
        std::printf("    by thread:");
        for (const auto& [name, seconds] : threadSeconds(p.pid)) {
            double before = 0;
            for (const auto& [n, s] : starts[i].threads)
                if (n == name) before = s;
            const double share = (seconds - before) / wall * 100.0;
            if (share >= 0.0005) std::printf(" %s %.3f %%", name.c_str(), share);
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

void idleState(std::vector<Bench*> benches, int seconds, const char* state) {
    std::vector<Idler> programs;
    for (Bench* b : benches) programs.push_back({b->subject.name, b->rig.bridgePid()});
    idleState(programs, seconds, "(e)", state);
}

int countOf(const std::string& text, const std::string& entry) {
    int n = 0;
    for (auto at = text.find(entry); at != std::string::npos; at = text.find(entry, at + 1)) ++n;
    return n;
}

// Does `change` to every bench, then waits until each one's log holds `entry` once more.
template <typename Change>
void changeAndWaitForLog(std::vector<Bench*> benches, Change change, const std::string& entry,
                         milliseconds timeout) {
    std::vector<int> before;
    for (Bench* b : benches) before.push_back(countOf(b->rig.bridgeLog(), entry));
    for (Bench* b : benches) change(*b);
    for (std::size_t i = 0; i < benches.size(); ++i)
        if (!sky::rig::waitFor(
                [&] { return countOf(benches[i]->rig.bridgeLog(), entry) > before[i]; }, timeout))
            fail(entry.c_str());
}

// (e) The four states, the bridge and its peer measured in the same windows.
void idleStates(const Settings& settings) {
    Bench bridge(settings, 30, kBridge);
    Bench peer(settings, 30, kPeer);
    const std::vector<Bench*> both = {&bridge, &peer};
    const int seconds = settings.idleSeconds;
    std::printf("-- idle, the bridge and its peer side by side, %d s per state, 30 frames/s\n",
                seconds);
    idleState(both, seconds, "simulator connected, panel connected");
    for (Bench* b : both) b->rig.panel().unplug();
    // Two supervision passes without an answer, then the first re-scan: the state settles.
    std::this_thread::sleep_for(std::chrono::seconds(25));
    idleState(both, seconds, "simulator connected, panel absent");
    changeAndWaitForLog(
        both, [](Bench& b) { b.rig.stopSimulator(); }, "\nMSFS OFF.", kDeadline);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    idleState(both, seconds, "simulator absent, panel absent");
    // The next re-scan finds it (every third supervision pass, 10 s apart without a simulator).
    changeAndWaitForLog(
        both, [](Bench& b) { b.rig.panel().replug(); }, "-Velmora - connected Port: 3 -\n",
        milliseconds(90000));
    std::this_thread::sleep_for(std::chrono::seconds(5));
    idleState(both, seconds, "simulator absent, panel connected");
}

// (f) One start of `program` in a home folder where the simulator is found only through Steam
// (no application-data folder or prefix named), Steam's list naming `libraries` folders that
// all exist: from the start of the process to its simulator session opened, in ms.
double startUpOnce(const std::string& program, int libraries) {
    sky::rig::Rig rig({.skybridge = program,
                       .scenario = stockScenario(30),
                       .setUp = sky::rig::setUpRun(stockSetup),
                       .environment = {{"APPDATA", ""}, {"LOCALAPPDATA", ""}, {"WINEPREFIX", ""}}});
    const auto steam = rig.folder() / ".local" / "share" / "Steam";
    std::filesystem::create_directories(steam / "steamapps");
    std::string vdf = "\"libraryfolders\"\n{\n";
    for (int i = 0; i < libraries; ++i) {
        const auto library = rig.folder() / "libraries" / std::to_string(i);
        std::filesystem::create_directories(library / "steamapps");
        vdf += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + library.string() +
               "\"\n\t}\n";
    }
    std::ofstream(steam / "steamapps" / "libraryfolders.vdf") << vdf << "}\n";
    const auto start = Clock::now();
    rig.startBridge();
    if (!sky::rig::waitFor([&] { return rig.sim().sessionCount() > 0; }, std::chrono::hours(1)))
        fail("start-up to the simulator session");
    return ms(Clock::now() - start);
}

// (f) Start-up with no and with thousands of Steam libraries, the bridge and the build named
// by --before side by side; each cell is started again while its runs took under 20 s, up to
// five times.
void startUps(const Settings& settings) {
    std::vector<std::pair<const char*, std::string>> programs = {{"skybridge", settings.skybridge}};
    if (!settings.before.empty()) programs.emplace_back("before", settings.before);
    std::printf("-- start-up: process start -> simulator session opened\n");
    for (const int libraries : {0, 8000}) {
        for (const auto& [name, program] : programs) {
            std::vector<double> runs;
            double total = 0;
            while (runs.size() < 5 && total < 20000) {
                runs.push_back(startUpOnce(program, libraries));
                total += runs.back();
            }
            std::sort(runs.begin(), runs.end());
            std::printf("(f) %5d Steam libraries %-10s median %.1f ms  min %.1f ms  max %.1f ms "
                        "(%zu runs)\n",
                        libraries, name, runs[runs.size() / 2], runs.front(), runs.back(),
                        runs.size());
            std::fflush(stdout);
        }
    }
}

// (g) What the bridge's open attempts meet at the port its SimConnect.cfg names.
enum class Peer {
    None,   // nothing: every connection is refused, as on a machine whose simulator is not running
    Silent, // a peer that takes the connection and never sends a byte: the attempt stays open
            // until it is given up (5 s), and the next one starts
};

// Samples given up, by why.
struct Dropped {
    int busy = 0;   // the line still held other bytes when the message was due: none written
    int mixed = 0;  // the panel wrote other bytes before the message was seen read
    int unseen = 0; // a burst whose first message the bridge read before all of it was seen
};

// A bridge started with the panel and without a simulator, `peer` at the simulator's port, its
// start-up talk with the panel (the check, the build date) over.  The bench watches the line
// through a descriptor of its own on the pseudo-terminal's bridge side that never reads
// (sky::bench::LineWatch): the bytes the panel sent and the bridge has not read yet.
struct Unreached {
    Unreached(const std::string& program, const char* name, Peer peer)
        : name(name), rig({program, stockScenario(30), sky::rig::setUpRun(stockSetup)}),
          watch(rig.panel()) {
        // The stand-in stays, but the bridge is sent elsewhere: to a loopback port held
        // without listening (so that no other program's listener takes it), where connections
        // are refused or the silent peer takes them.
        holder = sky::simwire::bindLoopback(0, true);
        if (holder < 0) {
            std::fprintf(stderr, "no loopback port to hold\n");
            std::exit(1);
        }
        const std::uint16_t port = sky::simwire::boundPort(holder);
        if (peer == Peer::Silent)
            silent = std::make_unique<standin::OtherPeer>(standin::PeerKind::NeverAnswers, port);
        standin::writeSimConnectConfig(rig.folder() / "start", port);
        rig.startBridge();
        if (!sky::rig::waitFor(
                [&] { return rig.bridgeLog().find("Build date: ") != std::string::npos; },
                milliseconds(60000)) ||
            (silent && !sky::rig::waitFor([&] { return silent->connections() > 0; }, kDeadline))) {
            std::fprintf(stderr, "%s did not start\n%s\n%s\n", name, rig.bridgeLog().c_str(),
                         rig.bridgeOutput().c_str());
            std::exit(1);
        }
        std::this_thread::sleep_for(milliseconds(1000));
    }
    ~Unreached() { ::close(holder); }
    Unreached(const Unreached&) = delete;
    Unreached& operator=(const Unreached&) = delete;

    const char* name;
    sky::rig::Rig rig;
    sky::bench::LineWatch watch;
    std::unique_ptr<standin::OtherPeer> silent;
    int holder = -1;
    std::vector<double> latency, rates, drains;
    Dropped messagesDropped, burstsDropped;
};

// How long after writing `message` the bridge had read it off the line, in ms, the bench looking
// without pause from the write on; nothing, counted in u.messagesDropped, when the line held or
// got other bytes (the LineWatch tells why that is the only sound choice).
std::optional<double> readAfter(Unreached& u, const std::string& message) {
    const auto sent = u.watch.send(message);
    if (!sent) {
        ++u.messagesDropped.busy;
        return std::nullopt;
    }
    for (;;) {
        const auto seen = u.watch.look();
        const auto now = Clock::now();
        if (seen == sky::bench::Seen::Read) return ms(now - *sent);
        if (seen == sky::bench::Seen::Mixed) {
            ++u.messagesDropped.mixed;
            return std::nullopt;
        }
        if (now - *sent > kDeadline) fail("a panel message read by the bridge");
    }
}

// The bridge reads at most this many bytes at a time: a message this long is one read, so the
// messages it has taken off the line can be counted from the bytes left.  It takes one message
// a pass whatever their length: a burst of short ones read at once goes at the same pace.
constexpr std::size_t kReadSize = 255;

// A burst of `count` messages of kReadSize bytes in one write (the EFIS module's report,
// padded with a value nobody reads; the pseudo-terminal holds them all unread): the time from
// the first message read to the last, and from the write to the last, in ms; nothing, counted
// in u.burstsDropped, when the line held or got other bytes (whose count would pass for
// messages) or the bench missed the first read.
std::optional<std::pair<double, double>> burst(Unreached& u, int count) {
    Dropped& dropped = u.burstsDropped;
    const std::string message = "956," + std::string(kReadSize - 5, '0') + ";";
    std::string text;
    for (int i = 0; i < count; ++i) text += message;
    const int size = static_cast<int>(text.size());
    const int one = static_cast<int>(kReadSize);
    const auto sent = u.watch.send(text);
    if (!sent) {
        ++dropped.busy;
        return std::nullopt;
    }
    std::optional<Clock::time_point> arrived, first;
    for (;;) {
        const int unread = u.watch.unread();
        const auto counted = Clock::now();
        const auto seen = u.watch.look();
        const auto now = Clock::now();
        if (seen == sky::bench::Seen::Mixed) {
            ++dropped.mixed;
            return std::nullopt;
        }
        if (seen == sky::bench::Seen::Read) {
            if (first) return std::pair{ms(now - *first), ms(now - *sent)};
            ++dropped.unseen;
            return std::nullopt;
        }
        if (now - *sent > kDeadline) fail("a burst read by the bridge");
        // The pseudo-terminal hands the write on in pieces: the count is trusted once all of it
        // has arrived, and then only if the bridge had read no more than one message by then.
        if (!arrived) {
            if (unread >= size - one) arrived = counted;
            if (unread == size - one) first = counted;
            continue;
        }
        if (!first && unread <= size - one) first = counted;
    }
}

// The spacing of the silent peer's connections (one per open attempt) so far: median, min and
// max in seconds, and how many.
std::string attemptSpacing(const standin::OtherPeer& peer) {
    const auto taken = peer.takenAt();
    std::vector<double> gaps;
    for (std::size_t i = 1; i < taken.size(); ++i)
        gaps.push_back(std::chrono::duration<double>(taken[i] - taken[i - 1]).count());
    if (gaps.empty()) return std::to_string(taken.size()) + " connections";
    std::sort(gaps.begin(), gaps.end());
    char text[160];
    std::snprintf(text, sizeof text, "%zu connections, %.2f s apart (median; min %.2f, max %.2f)",
                  taken.size(), gaps[gaps.size() / 2], gaps.front(), gaps.back());
    return text;
}

// (g) The bridge and the --before build side by side, with nothing or a silent peer at the
// simulator's port: single messages alternating between the two, then bursts, then idle.
void unreachedStates(const Settings& settings) {
    constexpr int kBurst = 15; // 3825 bytes: the pseudo-terminal holds up to 4095 unread
    constexpr int kBursts = 30;
    for (const Peer peer : {Peer::None, Peer::Silent}) {
        const char* state = peer == Peer::None ? "nothing at the simulator's port"
                                               : "silent peer at the simulator's port";
        std::vector<std::unique_ptr<Unreached>> programs;
        programs.push_back(std::make_unique<Unreached>(settings.skybridge, "skybridge", peer));
        if (!settings.before.empty())
            programs.push_back(std::make_unique<Unreached>(settings.before, "before", peer));
        std::printf("-- %s, simulator absent, panel connected\n", state);
        std::fflush(stdout);

        std::mt19937 random(13);
        const auto start = Clock::now();
        for (int i = 0; i < settings.samples; ++i) {
            for (std::size_t k = 0; k < programs.size(); ++k) {
                Unreached& u = *programs[k];
                const long long faults = majorFaults(u.rig.bridgePid());
                const long long wakeUps = switchesOf(u.rig.bridgePid(), "MSFSworker");
                if (const auto t = readAfter(u, "956;")) {
                    u.latency.push_back(*t);
                    // A stall this long is told with its time, the bridge's page faults that had
                    // to wait for the disk and the worker's wake-ups meanwhile.
                    if (*t > 100.0)
                        std::printf("(g) read %.1f ms after the write, %.1f s into the samples, "
                                    "%lld major page faults, %lld worker wake-ups meanwhile "
                                    "[%s]\n",
                                    *t, std::chrono::duration<double>(Clock::now() - start).count(),
                                    majorFaults(u.rig.bridgePid()) - faults,
                                    switchesOf(u.rig.bridgePid(), "MSFSworker") - wakeUps, u.name);
                }
                // Messages apart, at random phases of whatever the bridge is waiting for.
                std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 23000));
            }
        }
        for (int i = 0; i < kBursts; ++i) {
            for (std::size_t k = 0; k < programs.size(); ++k) {
                Unreached& u = *programs[k];
                if (const auto t = burst(u, kBurst)) {
                    u.rates.push_back((kBurst - 1) / t->first * 1000.0);
                    u.drains.push_back(t->second);
                }
                std::this_thread::sleep_for(milliseconds(200 + random() % 300));
            }
        }
        for (std::size_t k = 0; k < programs.size(); ++k) {
            Unreached& u = *programs[k];
            const std::string tag = std::string(" [") + u.name + ", " + state + "]";
            print("(g) panel message written -> read by the bridge" + tag, summarise(u.latency));
            printTail("(g) to the read" + tag, u.latency);
            const auto late = std::count_if(u.latency.begin(), u.latency.end(),
                                            [](double t) { return t > 10.0; });
            std::printf("(g) read more than 10 ms after the write: %td of %zu%s\n", late,
                        u.latency.size(), tag.c_str());
            std::sort(u.rates.begin(), u.rates.end());
            std::sort(u.drains.begin(), u.drains.end());
            if (!u.rates.empty())
                std::printf(
                    "(g) burst of %d: %.0f messages/s by the median (min %.0f, max %.0f), "
                    "all read %.1f ms after the write (median; max %.1f ms) (%zu bursts)%s\n",
                    kBurst, u.rates[u.rates.size() / 2], u.rates.front(), u.rates.back(),
                    u.drains[u.drains.size() / 2], u.drains.back(), u.rates.size(), tag.c_str());
            std::printf("(g) dropped: messages %d (line busy before) + %d (other bytes meanwhile), "
                        "bursts %d + %d + %d (first read unseen)%s\n",
                        u.messagesDropped.busy, u.messagesDropped.mixed, u.burstsDropped.busy,
                        u.burstsDropped.mixed, u.burstsDropped.unseen, tag.c_str());
        }
        std::fflush(stdout);

        std::this_thread::sleep_for(std::chrono::seconds(5));
        std::vector<Idler> idlers;
        for (const auto& u : programs) idlers.push_back({u->name, u->rig.bridgePid()});
        idleState(idlers, settings.idleSeconds, "(g)", state);
        for (const auto& u : programs) {
            const std::string tag = std::string(" [") + u->name + ", " + state + "]";
            if (u->silent)
                std::printf("(g) the silent peer took %s%s\n", attemptSpacing(*u->silent).c_str(),
                            tag.c_str());
            const std::string log = u->rig.bridgeLog();
            std::printf("(g) a session opened: %s; the panel found again by a re-scan: %d "
                        "times%s\n",
                        log.find("MSFS ON.") != std::string::npos ? "yes (wrong)" : "no",
                        countOf(log, "-Velmora - connected Port"), tag.c_str());
        }
        std::fflush(stdout);
    }
}

Settings parse(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--skybridge" && i + 1 < argc)
            s.skybridge = argv[++i];
        else if (a == "--before" && i + 1 < argc)
            s.before = argv[++i];
        else if (a == "--samples" && i + 1 < argc)
            s.samples = std::max(1, std::atoi(argv[++i]));
        else if (a == "--cpu-seconds" && i + 1 < argc)
            s.cpuSeconds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--idle-seconds" && i + 1 < argc)
            s.idleSeconds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--only" && i + 1 < argc)
            s.only = argv[++i];
        else {
            std::fprintf(stderr, "usage: skybridge-bench [--skybridge PATH] [--before PATH] "
                                 "[--samples N] [--cpu-seconds S] [--idle-seconds S] "
                                 "[--only stock|peer|fast|idle|startup|opening]\n");
            std::exit(2);
        }
    }
    s.peerSamples = std::max(1, std::min(s.samples, 300));
    return s;
}

} // namespace

int main(int argc, char** argv) {
    const Settings settings = parse(argc, argv);
    std::printf("skybridge: %s\nsamples per latency: %d (the peer: %d)\n",
                settings.skybridge.c_str(), settings.samples, settings.peerSamples);
    std::fflush(stdout);
    const auto runs = [&](const char* part) {
        return settings.only.empty() || settings.only == part;
    };
    if (runs("stock")) {
        Bench b(settings, 30, kBridge);
        std::printf("-- stock scenario as shipped: 30 simulation frames per second\n");
        cpuPerMinute(b, settings.cpuSeconds, "connected, idle", false);
        cpuPerMinute(b, settings.cpuSeconds, "connected, heading knob turning", true);
        panelToSimulator(b, settings.samples);
        simulatorToPanel(b, settings.samples, 30,
                         "(b) simulator value changed -> command read (30 Hz frames)");
        std::fflush(stdout);
    }
    if (runs("peer")) {
        Bench b(settings, 30, kPeer);
        panelToSimulator(b, settings.peerSamples);
        simulatorToPanel(b, settings.peerSamples, 30,
                         "(b) simulator value changed -> command read (30 Hz frames)");
        std::fflush(stdout);
    }
    if (runs("fast")) {
        Bench b(settings, 1000, kBridge);
        std::printf("-- the same at 1000 simulation frames per second (frame wait <= 1 ms)\n");
        simulatorToPanel(b, settings.samples, 1000,
                         "(b) simulator value changed -> command read (1000 Hz)");
        cpuPerMinute(b, settings.cpuSeconds, "connected, idle, 1000 Hz frames", false);
        std::fflush(stdout);
    }
    if (runs("idle")) idleStates(settings);
    if (runs("startup")) startUps(settings);
    if (runs("opening")) unreachedStates(settings);
    return 0;
}
