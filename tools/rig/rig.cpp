#include "tools/rig/rig.h"

#include "tools/simulator/test_support.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sky::rig {

namespace {

// The add-on folder the bridge looks for in a saved Community folder: with it there, the
// window opens on its main page and the workers start.
constexpr const char* kAddonFolder = "Velmora_WASM_V2.0.7";

std::filesystem::path makeFolder() {
    std::string pattern = "/tmp/skyrig-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// This process's environment with `overrides` put in.
std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& overrides) {
    std::vector<std::string> out;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (!overrides.contains(entry.substr(0, entry.find('=')))) out.push_back(entry);
    }
    for (const auto& [name, value] : overrides) out.push_back(name + "=" + value);
    return out;
}

} // namespace

Rig::Rig(Options options)
    : options_(std::move(options)), dir_(makeFolder()), address_(standin::uniqueSocketAddress()) {
    namespace fs = std::filesystem;
    fs::create_directories(dir_ / "start" / "Velmora");
    fs::create_directories(dir_ / "appdata");
    fs::create_directories(dir_ / "local");
    fs::create_directories(dir_ / "community" / kAddonFolder);
    fs::create_directories(dir_ / "run");
    fs::permissions(dir_ / "run", fs::perms::owner_all);
    const fs::path settings = dir_ / "start" / "Velmora";
    writeText(settings / "path.txt", (dir_ / "community").string());
    writeText(settings / "path2024.txt", (dir_ / "community").string());
    writeText(settings / "expedstatus.txt", std::to_string(options_.expedStatus));

    std::erase_if(options_.scenario.timeline, [](const standin::TimedAction& a) {
        return a.kind == standin::TimedAction::Kind::SimStart;
    });
    panel_ = std::make_unique<sky::emu::PanelEmulator>(dir_ / "ports", options_.com);
    sim_ = std::make_unique<standin::Standin>(options_.scenario, address_);
    std::string error;
    if (!sim_->listen(error)) throw std::runtime_error("stand-in: " + error);
    sim_->start();
}

Rig::~Rig() {
    stopBridge();
    sim_.reset();
    panel_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void Rig::startBridge() {
    if (pid_ > 0) return;
    const std::map<std::string, std::string> overrides = {
        {"QT_QPA_PLATFORM", "offscreen"},
        {"SKYBRIDGE_PORTS", (dir_ / "ports").string()},
        {"SKYBRIDGE_SIMCONNECT", address_},
        {"APPDATA", (dir_ / "appdata").string()},
        {"LOCALAPPDATA", (dir_ / "local").string()},
        {"XDG_RUNTIME_DIR", (dir_ / "run").string()},
        // Nothing leaves the machine: the firmware switch asks a port where nothing
        // listens, and web pages open with a program that does nothing.
        {"SKYBRIDGE_FIRMWARE_SWITCH_URL", "https://127.0.0.1:1/switch"},
        {"SKYBRIDGE_URL_OPENER", "true"},
    };
    std::vector<std::string> env = childEnvironment(overrides);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = options_.skybridge.string();
    std::vector<char*> argv = {program.data(), nullptr};

    const std::string output = (dir_ / "skybridge.out").string();
    const std::string start = (dir_ / "start").string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&fa, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&fa, start.c_str());
    const int rc = posix_spawn(&pid_, program.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + program);
    }
}

bool Rig::bridgeRunning() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

int Rig::stopBridge(std::chrono::milliseconds grace) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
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

bool Rig::settle(std::chrono::milliseconds timeout, std::chrono::milliseconds quiet) {
    const auto setUps = [&] {
        const auto texts = panelTexts();
        return std::count_if(texts.begin(), texts.end(),
                             [](const std::string& t) { return t == "7," || t == "8,"; });
    };
    const auto addonAnswered = [&] {
        const auto lines = sim_->records();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("\tanswer\tVelmora_PING\t") != std::string::npos;
        });
    };
    if (!waitFor(addonAnswered, timeout)) return false;
    sim_->simStart();
    if (!waitFor([&] { return setUps() > 0; }, timeout)) return false;
    auto seen = setUps();
    auto since = std::chrono::steady_clock::now();
    return waitFor(
        [&] {
            const auto now = setUps();
            if (now != seen) {
                seen = now;
                since = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - since > quiet;
        },
        timeout);
}

std::string Rig::bridgeLog() const {
    return readText(dir_ / "start" / "Velmora" / "Velmora_log.txt");
}

std::string Rig::bridgeOutput() const {
    return readText(dir_ / "skybridge.out");
}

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

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace sky::rig
