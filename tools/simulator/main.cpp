// sim-standin: the simulator stand-in as a program.
//   sim-standin [--port PORT] [--record FILE] SCENARIO.json
// Listens on 127.0.0.1:PORT (default: the port a SimConnect client tries without a
// SimConnect.cfg; 0 takes any free port), prints "ready PORT" once it does, takes control lines
// on standard input and answers on standard output (see SCENARIOS.md).  SIGINT or SIGTERM ends
// it in the orderly way: every session gets a quit message first.
#include "platform/simconnect_config.h"
#include "tools/simulator/standin.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) {
    stopRequested = 1;
}

int usage() {
    std::fprintf(stderr, "usage: sim-standin [--port PORT] [--record FILE] SCENARIO.json\n");
    return 2;
}

bool parsePort(const char* text, std::uint16_t& port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::uint16_t port = sky::kDefaultSimConnectPort;
    std::string recordFile;
    std::string scenarioFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            if (!parsePort(argv[++i], port)) return usage();
        } else if (arg == "--record" && i + 1 < argc) {
            recordFile = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && scenarioFile.empty()) {
            scenarioFile = arg;
        } else {
            return usage();
        }
    }
    if (scenarioFile.empty()) return usage();

    std::string error;
    auto scenario = standin::loadScenario(scenarioFile, error);
    if (!scenario) {
        std::fprintf(stderr, "sim-standin: %s: %s\n", scenarioFile.c_str(), error.c_str());
        return 1;
    }
    standin::Standin sim(std::move(*scenario), port, recordFile);
    if (!sim.listen(error)) {
        std::fprintf(stderr, "sim-standin: %s\n", error.c_str());
        return 1;
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    std::fprintf(stderr, "sim-standin: listening on 127.0.0.1:%u\n", unsigned(sim.port()));
    std::printf("ready %u\n", unsigned(sim.port()));
    std::fflush(stdout);
    sim.run(&stopRequested, STDIN_FILENO, STDOUT_FILENO);
    return 0;
}
