/*
 * Starts child programs with posix_spawn, and kills or reaps them by process id. The three
 * starters share spawn, which builds the argument list and has the child's files arranged before
 * the program runs. Only startCapturingErrors makes its child a group leader, so endProcessGroup
 * is meant for those children. Killing does not reap: waitForExit must still collect the status.
 */
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sky {

namespace {

constexpr const char* kOpenerSetting = "SKYBRIDGE_URL_OPENER";
constexpr const char* kDefaultOpener = "xdg-open";

constexpr const char* kNullDevice = "/dev/null";

// How a child's first three files are set up before it runs.
struct ChildFiles {
    bool nullInputOutput = false; // standard input and output from and to the null device
    int errorOutput = -1;         // the descriptor that becomes its standard error, if any
    bool ownGroup = false;        // it leads a process group of its own
};

// Spawns with the standard three files only; `search` looks the program up on PATH.
pid_t spawn(const std::string& program, const std::vector<std::string>& arguments, bool search,
            const ChildFiles& files = {}) {
    // Owns the strings that argv points into, so it must not change once argv is filled.
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    if (files.nullInputOutput) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, kNullDevice, O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, kNullDevice, O_WRONLY, 0);
    }
    if (files.errorOutput >= 0)
        posix_spawn_file_actions_adddup2(&actions, files.errorOutput, STDERR_FILENO);
    // File actions run in the order added: placed before the dup2, this would close errorOutput
    // before it became standard error.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (files.ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 makes the child's own pid its group id, the number endProcessGroup negates.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = -1;
    const int rc =
        search ? posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ)
               : posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

} // namespace

pid_t CreateProcessW(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments) {
    return spawn(program.string(), arguments, false);
}

bool ShellExecuteW(const std::string& url) {
    const char* setting = std::getenv(kOpenerSetting);
    const std::string opener = setting != nullptr && *setting != '\0' ? setting : kDefaultOpener;
    return spawn(opener, {url}, true) > 0;
}

ErrorCapturingChild startCapturingErrors(const std::filesystem::path& program,
                                         const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    // Close-on-exec keeps both ends out of programs started meanwhile; the dup2 copy does not
    // carry the flag.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    ChildFiles files;
    files.nullInputOutput = true;
    files.errorOutput = pipeEnds[1];
    files.ownGroup = true;
    const pid_t pid = spawn(program.string(), arguments, false, files);
    // While the parent holds a write end, a reader of the pipe would never see end of file.
    close(pipeEnds[1]);
    if (pid < 0) {
        close(pipeEnds[0]);
        return {};
    }
    return {pid, pipeEnds[0]};
}

void endProcessGroup(pid_t pid) {
    // The guard matters: 0 would signal the caller's own group, and -1 from a failed start would
    // become process 1.
    if (pid > 0) kill(-pid, SIGKILL);
}

int waitForExit(pid_t pid) {
    int status = 0;
    for (;;) {
        const pid_t rc = waitpid(pid, &status, 0);
        if (rc == pid) break;
        // A signal handler can interrupt the wait while the child still runs, so it is taken up
        // again.
        if (rc < 0 && errno == EINTR) continue;
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace sky
