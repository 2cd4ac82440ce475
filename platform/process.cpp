#include "platform/process.h"

#include <cstdlib>

#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace sky {

namespace {

constexpr const char* kOpenerSetting = "SKYBRIDGE_URL_OPENER";
constexpr const char* kDefaultOpener = "xdg-open";

// Spawns with the standard three files only; `search` looks the program up on PATH.
pid_t spawn(const std::string& program, const std::vector<std::string>& arguments, bool search) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    const int rc =
        search ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
               : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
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

} // namespace sky
