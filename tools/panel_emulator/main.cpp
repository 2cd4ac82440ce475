// panel-emulator: plays the panel on a pseudo-terminal linked as COMn in the ports
// folder and prints each change of what the panel shows as one line.  Every line
// typed on standard input is sent to the bridge as it is (for example "13,250;").
// The board's boot loader takes the firmware uploader's programmer; after a flash the
// panel answers as the firmware the image carried.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <poll.h>
#include <unistd.h>

#include "platform/win_serial.h"
#include "tools/panel_emulator/panel_emulator.h"

namespace {

// Written by the signal handler and polled by the loop in main(), which is how a signal ends the
// program.
std::atomic<bool> stopRequested{false};

// Does no more than set the flag, since printing or taking down the panel is not allowed inside a
// signal handler.
void onSignal(int) {
    stopRequested = true;
}

void usage() {
    std::fputs(
        "usage: panel-emulator [--ports DIR] [--com N] [--no-efis] [--newer CODE]\n"
        "                      [--other CODE] [--silent] [--build-date YYYYMMDD]\n"
        "                      [--description TEXT | --no-description]\n"
        "                      [--refuse-program-mode | --corrupt-read-back]\n"
        "  --ports DIR   ports folder (default: SKYBRIDGE_PORTS, else ~/.skybridge/ports)\n"
        "  --com N       COM port number (default 3)\n"
        "  --no-efis     answer the check without the EFIS module (957)\n"
        "  --newer CODE  behave as newer firmware (first code 902 to 999)\n"
        "  --other CODE  behave as other firmware (first code 801 to 810)\n"
        "  --silent      answer nothing\n"
        "  --build-date YYYYMMDD  the build date the firmware reports (default 20241117)\n"
        "  --description TEXT     the port's device description (default USB-SERIAL CH340)\n"
        "  --no-description       a port without a description (no caption)\n"
        "  --refuse-program-mode  the boot loader refuses to enter program mode\n"
        "  --corrupt-read-back    the boot loader flashes, but reads the first byte back wrong\n"
        "Lines on standard input are sent to the bridge as typed.\n",
        stderr);
}

} // namespace

// Exit status is 0 after a stop signal, 1 when an exception ends the run and 2 for unusable
// arguments.
int main(int argc, char** argv) {
    std::filesystem::path folder;
    // With no default folder the path stays empty, and the check after the options refuses it
    // unless --ports has filled it in.
    if (auto f = sky::portsFolder()) folder = *f;
    int com = 3;
    bool efis = true;
    auto firmware = sky::emu::Firmware::Current;
    int code = 0;
    std::string buildDate = "20241117";
    std::string description = sky::emu::kPanelPortDescription;
    auto bootMode = sky::emu::BootMode::Normal;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last matches no branch with hasValue, so it ends
        // in the usage text like an unknown option.
        const bool hasValue = i + 1 < argc;
        if (arg == "--ports" && hasValue) {
            folder = argv[++i];
        } else if (arg == "--com" && hasValue) {
            // atoi() gives 0 for text that is no number, which the range check below turns down.
            // The ++i steps over the value so that it is not read as an option.
            com = std::atoi(argv[++i]);
        } else if (arg == "--no-efis") {
            efis = false;
        } else if (arg == "--newer" && hasValue) {
            firmware = sky::emu::Firmware::Newer;
            code = std::atoi(argv[++i]);
        } else if (arg == "--other" && hasValue) {
            firmware = sky::emu::Firmware::Other;
            code = std::atoi(argv[++i]);
        } else if (arg == "--silent") {
            // --newer, --other and --silent set the same variable, so the last one given wins.
            firmware = sky::emu::Firmware::Silent;
        } else if (arg == "--build-date" && hasValue) {
            buildDate = argv[++i];
        } else if (arg == "--description" && hasValue) {
            description = argv[++i];
        } else if (arg == "--no-description") {
            description.clear();
        } else if (arg == "--refuse-program-mode") {
            bootMode = sky::emu::BootMode::RefuseProgramMode;
        } else if (arg == "--corrupt-read-back") {
            bootMode = sky::emu::BootMode::CorruptReadBack;
        } else {
            usage();
            return 2;
        }
    }
    if (folder.empty() || com < 1 || com > 256) {
        usage();
        return 2;
    }

    try {
        sky::emu::PanelEmulator panel(folder, com);
        panel.setFirmware(firmware, code);
        panel.setEfisModule(efis);
        panel.setBuildDate(buildDate);
        panel.setDescription(description);
        panel.setBootMode(bootMode);
        panel.setChangeListener([](const std::string& line) {
            // Flushed line by line because stdout is block-buffered when it goes to a pipe, and a
            // reading program would otherwise see changes late.
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });
        std::printf("panel on %s\n", panel.entry().string().c_str());
        std::fflush(stdout);

        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        bool inputOpen = true;
        std::string line;
        while (!stopRequested) {
            pollfd in{STDIN_FILENO, POLLIN, 0};
            // The 50 ms limit bounds how long a stop request goes unnoticed. A result of 0 is a
            // timeout and a negative one is usually a signal; both go back to the loop condition.
            if (!inputOpen || ::poll(&in, 1, 50) <= 0) {
                // Once input has closed poll() is skipped, so this sleep keeps the loop from
                // spinning.
                if (!inputOpen) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            char buffer[256];
            // Uses read() rather than stdio, whose own buffer could hold lines that poll() cannot
            // see.
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                // End of input or a read error only stops the reading; the panel keeps running
                // until a signal, so it also works with stdin closed.
                inputOpen = false;
                continue;
            }
            // One read may hold several lines or part of one, so line lives outside the loop.
            // "13,2" followed by "50;" and a newline is sent once, as "13,250;".
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] != '\n') {
                    line.push_back(buffer[i]);
                    continue;
                }
                // Sent without its newline; an empty input line is passed on as an empty string.
                panel.send(line);
                line.clear();
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "panel-emulator: %s\n", e.what());
        return 1;
    }
    return 0;
}
