// The installed program folder, for the tests that run the programs as a user gets them: the
// build's own install (`cmake --install`) into a folder of the test's, and what /proc tells of
// the processes running from it.  A test program that includes it defines SKY_CMAKE_COMMAND
// and SKY_BUILD_DIR (tests/e2e does).
#pragma once

#include "tests/support/tree_snapshot.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#if !defined(SKY_CMAKE_COMMAND) || !defined(SKY_BUILD_DIR)
#error "the program folder needs SKY_CMAKE_COMMAND and SKY_BUILD_DIR"
#endif

namespace sky::test {

namespace fs = std::filesystem;

// A new empty folder under /tmp, named from `stem`.
inline fs::path makeTempFolder(const std::string& stem) {
    std::string pattern = "/tmp/" + stem + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// Runs `words` (the program path first) to its end, its output and errors into `log`: its exit
// code, or -1 when it could not be started or did not exit.
inline int runToEnd(std::vector<std::string> words, const fs::path& log) {
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&fa, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Runs `cmake --install` of this build with `prefix`, as the README says; its output goes to
// `output`.  Whether it succeeded.
inline bool installProgramFolder(const fs::path& prefix, std::string& output) {
    std::error_code ec;
    fs::create_directories(prefix.parent_path(), ec);
    const fs::path log = prefix.parent_path() / (prefix.filename().string() + ".install.txt");
    const int code =
        runToEnd({SKY_CMAKE_COMMAND, "--install", SKY_BUILD_DIR, "--prefix", prefix.string()}, log);
    output = readFile(log);
    return code == 0;
}

// A process (not yet ended) running `program` whose start has set up its arguments; -1 when
// there is none.  The exec names the program in /proc a moment before it lays out the
// arguments, and until then the process's command line reads back empty.
inline pid_t runningProgram(const fs::path& program) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code linkError;
        if (fs::read_symlink(entry.path() / "exe", linkError) == program &&
            !readFile(entry.path() / "cmdline").empty())
            return static_cast<pid_t>(std::stol(name));
    }
    return -1;
}

// The process's arguments, its program path first.
inline std::vector<std::string> commandLine(pid_t pid) {
    const std::string text = readFile("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> words;
    std::size_t from = 0;
    while (from < text.size()) {
        const auto end = text.find('\0', from);
        words.push_back(text.substr(from, end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    return words;
}

inline fs::path workingDirectory(pid_t pid) {
    std::error_code ec;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec);
}

// What the process's descriptors name (files by path; sockets, pipes and the like as the
// kernel names them).
inline std::vector<fs::path> openFiles(pid_t pid) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code linkError;
        out.push_back(fs::read_symlink(fd.path(), linkError));
    }
    return out;
}

// Waits until the child `pid` ends and clears `pid`: its exit code (-1 when a signal ended
// it), or nothing, with `pid` kept, when it still runs after `timeout`.
inline std::optional<int> exitOf(pid_t& pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace sky::test
