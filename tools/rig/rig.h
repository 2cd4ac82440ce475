// Three parties on real links, for the end-to-end tests and the benchmark: the simulator
// stand-in in this process on a loopback port of its own (named by the SimConnect.cfg in the
// bridge's start directory), the panel emulator on a pseudo-terminal
// in a ports folder of its own, and skybridge as a child process (offscreen) in a temporary
// folder that holds its start directory (or in a program folder the test names), settings,
// session folder and Community folder.  Nothing is shared with another rig, so rigs run in
// parallel.  Use from one thread.
#pragma once

#include "bridge/profiles/kit/setup.h"
#include "tools/panel_emulator/panel_emulator.h"
#include "tools/simulator/scenario.h"
#include "tools/simulator/standin.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace sky::rig {

struct Options {
    std::filesystem::path skybridge; // the program
    standin::Scenario scenario;
    // The panel set-up of the profile the scenario's aircraft should get, command by command
    // (setUpRun gives it for a set-up column): settle() waits for it.
    std::vector<std::string> setUp{};
    int com = 3;
    // The option settings the bridge starts with, as its settings files hold them.
    int expedStatus = 0;  // expedstatus.txt: 0 EXPED, 1 FD, 2 LS, 3 T.O CONFIG
    int efisSide = 0;     // efis_control.txt: 0 both sides, 1 captain, 2 first officer
    int efisSelector = 0; // efis_seletor.txt: 0 default, 1 alternate
    // Build-info files in the Community folder, each giving this release name; none without.
    std::optional<std::string> a32nxRelease{}; // flybywire-aircraft-a320-neo/a32nx_build_info.json
    std::optional<std::string>
        a339xRelease{}; // headwindsim-aircraft-a330-900/a339x_build_info.json
    // The bridge's working directory, whose "Velmora" folder gets the settings files: an
    // installed program folder, say.  Empty: a folder of the rig's own.
    std::filesystem::path startFolder{};
    // More environment for the bridge, and so for the programs it starts.
    std::map<std::string, std::string> environment{};
};

// The panel commands of one profile's set-up column, in the order the panel receives them
// ("8,", "Q990,", ..., "%0,").
std::vector<std::string> setUpRun(const ProfileSetup& setup);

class Rig {
  public:
    // Makes the folder, the panel emulator and the listening stand-in; the bridge is not
    // started yet.  Throws std::runtime_error when a part cannot be made.
    explicit Rig(Options options);
    // Stops the bridge (SIGTERM, so that it darkens the panel), then the stand-in, and
    // removes the folder.
    ~Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Starts skybridge; its standard output and error go to bridgeOutput().  It inherits no
    // descriptor beyond those three.
    void startBridge();
    // Ends it with SIGTERM (SIGKILL after `grace`); its exit status as waitpid gives it, or
    // -1 when it was not running.
    int stopBridge(std::chrono::milliseconds grace = std::chrono::seconds(10));
    pid_t bridgePid() const { return pid_; }
    bool bridgeRunning();
    // Waits until the bridge ends by itself: its exit code, or nothing when it still runs
    // after `timeout` (or was ended by a signal, or was not running).
    std::optional<int> bridgeExit(std::chrono::milliseconds timeout);
    // Loads the aircraft once the bridge is connected, then waits until it flies it: the
    // simulation start is sent once the companion add-on has answered the bridge's presence
    // read (the scenario's own timed starts are left out, since a start that comes before
    // that answer rightly raises the add-on prompt), then the panel gets the set-up of
    // Options::setUp, and no set-up of any profile (its "7," or "8,") follows that one for
    // `quiet`.  Only what the stand-in and the panel got since the bridge's start counts.
    bool settle(std::chrono::milliseconds timeout,
                std::chrono::milliseconds quiet = std::chrono::milliseconds(700));
    // For a bridge that another program starts (the firmware uploader, as it closes): settle()
    // counts only what the stand-in and the panel get from now on.  startBridge() does the same.
    void markBridgeStart();

    // Ends the simulator: its sessions get the quit message and its port closes, as when the
    // simulator program closes.  sim() is not to be used afterwards.
    void stopSimulator() { sim_.reset(); }

    sky::emu::PanelEmulator& panel() { return *panel_; }
    standin::Standin& sim() { return *sim_; }
    const std::filesystem::path& folder() const { return dir_; }
    std::string bridgeLog() const;    // the settings folder's Velmora_log.txt
    std::string bridgeOutput() const; // what the program printed
    // For failure messages: the bridge's log and output, the panel's commands and the
    // stand-in's record.
    std::string describe() const;
    // The panel's commands so far, as texts ("S250,").
    std::vector<std::string> panelTexts() const;

  private:
    Options options_;
    std::filesystem::path dir_;
    std::filesystem::path start_;
    std::unique_ptr<sky::emu::PanelEmulator> panel_;
    std::unique_ptr<standin::Standin> sim_;
    pid_t pid_ = -1;
    // How many records the stand-in and commands the panel had when the bridge started.
    std::size_t recordMark_ = 0;
    std::size_t panelMark_ = 0;
};

// Polls `done` every millisecond until it holds or `timeout` passes; whether it held.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Reads a whole file ("" when missing).
std::string readText(const std::filesystem::path& file);

} // namespace sky::rig
