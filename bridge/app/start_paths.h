// The bridge's start values: its version, the start directory and the paths of the settings
// files and the log, and the choice of the settings folder.  Set on the window thread before
// the workers start; read-only afterwards, so any thread may read them then.
#pragma once

#include <filesystem>
#include <string_view>

inline constexpr std::string_view version = "2.3.9";

// The working directory at program start (the bridge expects its own folder there).
extern std::filesystem::path directoryPatHEADWINDASM;

// The settings files and the log, in the settings folder.
extern std::filesystem::path logpath;     // "Velmora_log.txt"
extern std::filesystem::path pathpath;    // "path.txt": saved MSFS 2020 Community folder
extern std::filesystem::path path2024;    // "path2024.txt": the same for MSFS 2024
extern std::filesystem::path expedpath;   // "expedstatus.txt": EXPED key function
extern std::filesystem::path auto_path_s; // "auto_start.txt": auto start
extern std::filesystem::path efis_spath;  // "efis_seletor.txt": selector option
extern std::filesystem::path efis_cpath;  // "efis_control.txt": EFIS side

// Takes `startDirectory` as the start directory and points every path into its "Velmora"
// folder.  main passes the working directory before anything else runs.
void initStartValues(const std::filesystem::path& startDirectory);

// Moves every path into the roaming application-data folder's "Velmora" folder when that
// folder holds the log, "path.txt" and "expedstatus.txt"; otherwise they stay in the start
// directory's.  Creates nothing.  Returns the settings folder chosen.
std::filesystem::path chooseSettingsFolder();
