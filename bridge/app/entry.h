// The entry of skybridge: one instance per session, the automatic-start argument, and the
// run of the window until it closes.  Window (main) thread only.
#pragma once

#include "platform/single_instance.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class MyForm;

inline constexpr const char* kInstanceMutexName = "Local\\Velmora_MSFS_RWK_2020_2024";
inline constexpr std::string_view kStartupArgument = "startup";
inline constexpr std::string_view kArgumentJoinMarker = ",9434,";

// The arguments after the program path, joined with the marker, read "startup": the command
// line holds exactly the one argument "startup".
bool isAutomaticStart(const std::vector<std::string>& args);

// A second start: asks the running instance to restore and raise its window; shows the
// "already running" message when that fails.
void raiseRunningInstance();

// Lets a second start find this window and raise it (out of the tray too); a busy window
// comes forward once it is free.
std::unique_ptr<sky::WindowBeacon> publishWindow();

// The whole program: returns -1 when another instance runs, else 0 once the window closed.
int runBridge(int argc, char** argv);
