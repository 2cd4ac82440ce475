#include "tools/rig/rig.h"

#include "tools/simulator/test_support.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace sky::rig {

namespace {

// The add-on folder the bridge looks for in a saved Community folder: with it there, the
// window opens on its main page and the workers start.
constexpr const char* kAddonFolder = "Velmora_WASM_V2.0.7";

std::filesystem::path makeFolder() {
    // mkdtemp() replaces the six X characters in place, so the pattern has to be a writable
    // string; afterwards it holds the real folder name.
    std::string pattern = "/tmp/skyrig-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A build-info file as the aircraft's package brings it: its release name on a line of its own,
// the key five characters in.
void writeBuildInfo(const std::filesystem::path& file, const std::string& release) {
    std::filesystem::create_directories(file.parent_path());
    writeText(file, "{\n    \"built\": \"2024-05-01T12:00:00+00:00\",\n"
                    "    \"pretty_release_name\": \"" +
                        release + "\"\n}\n");
}

// Every profile's set-up sends the panel's aircraft mode, one of these.
bool isModeCommand(const std::string& text) {
    return text == "7," || text == "8,";
}

// This process's environment with `overrides` put in.
std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& overrides) {
    // Inherited entries that are overridden are left out, not just followed by the new ones: with
    // a name present twice, it is not settled which value a program sees.
    std::vector<std::string> out;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // The name is the part before the first '=': "HOME=/root" is looked up as "HOME".
        if (!overrides.contains(entry.substr(0, entry.find('=')))) out.push_back(entry);
    }
    for (const auto& [name, value] : overrides) out.push_back(name + "=" + value);
    return out;
}

} // namespace

// A start folder given in the options is used in place and may lie outside dir_, in which case the
// destructor leaves it and the files written there.
Rig::Rig(Options options)
    : options_(std::move(options)), dir_(makeFolder()),
      start_(options_.startFolder.empty() ? dir_ / "start" : options_.startFolder) {
    namespace fs = std::filesystem;
    fs::create_directories(start_ / "Velmora");
    fs::create_directories(dir_ / "appdata");
    fs::create_directories(dir_ / "local");
    fs::create_directories(dir_ / "community" / kAddonFolder);
    fs::create_directories(dir_ / "run");
    // XDG_RUNTIME_DIR has to be accessible to its owner alone, while a newly created folder gets
    // its permissions from the umask.
    fs::permissions(dir_ / "run", fs::perms::owner_all);
    const fs::path settings = start_ / "Velmora";
    writeText(settings / "path.txt", (dir_ / "community").string());
    writeText(settings / "path2024.txt", (dir_ / "community").string());
    writeText(settings / "expedstatus.txt", std::to_string(options_.expedStatus));
    writeText(settings / "efis_control.txt", std::to_string(options_.efisSide));
    writeText(settings / "efis_seletor.txt", std::to_string(options_.efisSelector));
    const fs::path community = dir_ / "community";
    if (options_.a32nxRelease)
        writeBuildInfo(community / "flybywire-aircraft-a320-neo" / "a32nx_build_info.json",
                       *options_.a32nxRelease);
    if (options_.a339xRelease)
        writeBuildInfo(community / "headwindsim-aircraft-a330-900" / "a339x_build_info.json",
                       *options_.a339xRelease);

    std::erase_if(options_.scenario.timeline, [](const standin::TimedAction& a) {
        return a.kind == standin::TimedAction::Kind::SimStart;
    });
    panel_ = std::make_unique<sky::emu::PanelEmulator>(dir_ / "ports", options_.com);
    sim_ = std::make_unique<standin::Standin>(options_.scenario, 0);
    std::string error;
    if (!sim_->listen(error)) throw std::runtime_error("stand-in: " + error);
    // The bridge finds the stand-in as it finds a simulator on another machine: through the
    // SimConnect.cfg in its working directory.
    standin::writeSimConnectConfig(start_, sim_->port());
    sim_->start();
}

// The bridge goes first, while both of its peers still exist, and the folder last, because the
// panel removes its own files from it.
Rig::~Rig() {
    stopBridge();
    sim_.reset();
    panel_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

// Does nothing while pid_ is set. That includes a bridge that has ended but was not yet collected
// by bridgeRunning(), bridgeExit() or stopBridge().
void Rig::startBridge() {
    if (pid_ > 0) return;
    std::map<std::string, std::string> overrides = {
        {"QT_QPA_PLATFORM", "offscreen"},
        {"SKYBRIDGE_PORTS", (dir_ / "ports").string()},
        {"HOME", dir_.string()},
        {"APPDATA", (dir_ / "appdata").string()},
        {"LOCALAPPDATA", (dir_ / "local").string()},
        {"XDG_RUNTIME_DIR", (dir_ / "run").string()},
        // Nothing leaves the machine: the firmware switch asks a port where nothing
        // listens, and web pages open with a program that does nothing.
        {"SKYBRIDGE_FIRMWARE_SWITCH_URL", "https://127.0.0.1:1/switch"},
        {"SKYBRIDGE_URL_OPENER", "true"},
    };
    // Applied last, so the options can replace any of the rig's own settings.
    for (const auto& [name, value] : options_.environment) overrides[name] = value;
    // envp holds pointers into these strings, so `env` must stay alive and unchanged until the
    // spawn.
    std::vector<std::string> env = childEnvironment(overrides);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The child changes folder before it executes the program, so a relative path would be looked
    // up from the start folder.
    std::string program = options_.skybridge.string();
    std::vector<char*> argv = {program.data(), nullptr};

    const std::string output = (dir_ / "skybridge.out").string();
    const std::string start = start_.string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Appending keeps the output of earlier runs when the bridge is started again in the same rig.
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Must follow the line that opens the file: actions run in the order they were added, and this
    // one copies the descriptor opened there.
    posix_spawn_file_actions_adddup2(&fa, STDOUT_FILENO, STDERR_FILENO);
    // Started as a user starts it: with nothing of the test's open.
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);
    posix_spawn_file_actions_addchdir_np(&fa, start.c_str());
    // Taken before the spawn, so that nothing the new process causes can fall before the marks.
    markBridgeStart();
    // posix_spawn() returns the error number itself.
    const int rc = posix_spawn(&pid_, program.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        // After a failure the content of pid_ is unspecified, and a stray number must not reach
        // kill() in stopBridge().
        pid_ = -1;
        throw std::runtime_error("cannot start " + program);
    }
}

void Rig::markBridgeStart() {
    recordMark_ = sim_->records().size();
    panelMark_ = panel_->commands().size();
}

// Also collects a bridge that has ended. Its exit status is dropped here, so a later bridgeExit()
// returns nothing.
bool Rig::bridgeRunning() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

// Empty in three cases: no bridge, no end within the timeout, or an end by a signal. After the
// timeout pid_ is kept and the call can be repeated.
std::optional<int> Rig::bridgeExit(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return std::nullopt;
    int status = 0;
    if (!waitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, timeout))
        return std::nullopt;
    pid_ = -1;
    if (!WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

// Returns the raw wait status, not the exit code: on Linux an exit with code 3 gives 768, to be
// read with WEXITSTATUS. Without a bridge it returns -1.
int Rig::stopBridge(std::chrono::milliseconds grace) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + grace;
    // waitpid() gives 0 as long as the child runs.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        // Past the grace period the process is killed, and the wait without WNOHANG collects it so
        // that no zombie remains.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    return status;
}

// Waits in two stages, each with the full timeout, so a call can take nearly twice that long. True
// means that Options::setUp arrived as an unbroken run of commands, no mode command followed it,
// and `quiet` has passed since the number of mode commands last changed.
bool Rig::settle(std::chrono::milliseconds timeout, std::chrono::milliseconds quiet) {
    if (options_.setUp.empty()) throw std::logic_error("settle: Options::setUp names no set-up");
    const auto& run = options_.setUp;
    const auto addonAnswered = [&] {
        const auto lines = sim_->records();
        // The mark is capped at the number of records, so the range stays valid even with fewer
        // lines than at the mark.
        return std::any_of(lines.begin() +
                               static_cast<std::ptrdiff_t>(std::min(recordMark_, lines.size())),
                           lines.end(), [](const std::string& l) {
                               return l.find("\tanswer\tVelmora_PING\t") != std::string::npos;
                           });
    };
    if (!waitFor(addonAnswered, timeout)) return false;
    sim_->simStart();
    // No count equals -1, so the first pass always starts the quiet period.
    std::ptrdiff_t seen = -1;
    auto since = std::chrono::steady_clock::now();
    return waitFor(
        [&] {
            auto texts = panelTexts();
            // Fewer commands than at the mark: the test cleared them, the mark with them.
            if (panelMark_ <= texts.size())
                texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(panelMark_));
            const auto setUps = std::count_if(texts.begin(), texts.end(), isModeCommand);
            // Both a new mode command and a cleared record change the count, and either restarts
            // the quiet period. Other commands do not.
            if (setUps != seen) {
                seen = setUps;
                since = std::chrono::steady_clock::now();
            }
            // The named set-up came whole, and no other began after it.
            const auto last = std::find_end(texts.begin(), texts.end(), run.begin(), run.end());
            if (last == texts.end()) return false;
            const auto after = last + static_cast<std::ptrdiff_t>(run.size());
            // A mode command behind the last match belongs to another set-up, so the wait goes on
            // until the expected one is last again.
            return std::none_of(after, texts.end(), isModeCommand) &&
                   std::chrono::steady_clock::now() - since > quiet;
        },
        timeout);
}

std::string Rig::bridgeLog() const {
    return readText(start_ / "Velmora" / "Velmora_log.txt");
}

std::string Rig::bridgeOutput() const {
    return readText(dir_ / "skybridge.out");
}

// Nothing is cut at the marks, so commands and records from earlier bridge runs can appear as
// well.
std::string Rig::describe() const {
    std::string out = "-- log:\n" + bridgeLog() + "\n-- output:\n" + bridgeOutput() + "\n-- panel:";
    for (const auto& t : panelTexts()) out += " " + t;
    out += "\n-- stand-in:\n";
    for (const auto& line : sim_->records()) out += line + "\n";
    return out;
}

std::vector<std::string> Rig::panelTexts() const {
    std::vector<std::string> out;
    for (const auto& c : panel_->commands()) out.push_back(c.text());
    return out;
}

// Builds the exact sequence that settle() searches for. The match is for consecutive commands, so
// a change of order or number format here makes it fail.
std::vector<std::string> setUpRun(const ProfileSetup& s) {
    // A speed maximum of 350 becomes "Q350,", and a negative value keeps its minus sign.
    const auto value = [](char command, int v) { return command + std::to_string(v) + ","; };
    const std::string mode = s.mode == AircraftMode::Stock ? "8," : "7,";
    std::vector<std::string> run;
    if (s.modeStep == ModeStep::First) run.push_back(mode);
    for (const auto& [command, v] : {std::pair{'Q', s.speedMax},
                                     {'K', s.speedMin},
                                     {'-', s.machMax},
                                     {'+', s.machMin},
                                     {'n', s.altMax},
                                     {'b', s.altMin},
                                     {'[', s.vsMax},
                                     {']', s.vsMin},
                                     {'Z', s.fpaMax},
                                     {'X', s.fpaMin}})
        run.push_back(value(command, v));
    run.push_back(s.rounding == AltRounding::Stock ? "^," : "&,");
    if (s.modeStep == ModeStep::AfterRounding) run.push_back(mode);
    run.push_back(s.windows.heading ? "O," : "o,");
    run.push_back(s.windows.speed ? "I," : "i,");
    run.push_back(s.windows.altitude ? "Y," : "y,");
    run.push_back(s.windows.vs ? "W," : "w,");
    // The baro limits go minimum first, unlike the pairs above.
    for (const auto& [command, v] : {std::pair{'}', s.baro.minHg},
                                     {'(', s.baro.maxHg},
                                     {'$', s.baro.minHpa},
                                     {'=', s.baro.maxHpa}})
        run.push_back(value(command, v));
    // Starting from a std::string makes each + append text. The label parts go out in the order e,
    // b, c, d.
    run.push_back(std::string("%") + s.label.e + s.label.b + s.label.c + s.label.d + ",");
    return run;
}

// Tests the condition before the clock, so even a zero timeout checks once. The condition runs on
// the caller's thread, and a slow one can overrun the deadline.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A file that does not exist gives an empty text, the same as an empty file.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace sky::rig
