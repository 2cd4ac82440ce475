// sim-standin: the simulator stand-in as a program.
//   sim-standin [--socket ADDRESS] [--record FILE] SCENARIO.json
// Listens on ADDRESS (default: SKYBRIDGE_SIMCONNECT, else the SimConnect layer's
// default address), takes control lines on standard input and answers on standard
// output (see SCENARIOS.md).  SIGINT or SIGTERM ends it in the orderly way: every
// session gets a quit message first.
#include "platform/simconnect_wire.h"
#include "tools/simulator/standin.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) {
    stopRequested = 1;
}

int usage() {
    std::fprintf(stderr, "usage: sim-standin [--socket ADDRESS] [--record FILE] SCENARIO.json\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string address = sky::simwire::simConnectAddress();
    std::string recordFile;
    std::string scenarioFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--socket" || arg == "--record") && i + 1 < argc) {
            (arg == "--socket" ? address : recordFile) = argv[++i];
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
    standin::Standin sim(std::move(*scenario), address, recordFile);
    if (!sim.listen(error)) {
        std::fprintf(stderr, "sim-standin: %s\n", error.c_str());
        return 1;
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    std::fprintf(stderr, "sim-standin: listening on %s\n", address.c_str());
    std::printf("ready\n");
    std::fflush(stdout);
    sim.run(&stopRequested, STDIN_FILENO, STDOUT_FILENO);
    return 0;
}
