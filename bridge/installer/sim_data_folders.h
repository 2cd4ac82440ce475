// Where each edition of the simulator keeps its application data on this machine, for the
// look-ups of its installs.  The roaming and the local folder each come from the first of:
// APPDATA / LOCALAPPDATA; the prefix WINEPREFIX names (that prefix alone); the edition's
// Steam prefix in the first Steam library that holds one; the desktop's own folders.  A
// folder inside a prefix names it, so that Windows paths read there can be translated.
// Reads the environment and the disk; any thread.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

namespace sky {

// The Steam app of each edition (2020, 2024): its prefix is compatdata/<app>/pfx.
inline constexpr std::array<std::string_view, 2> steamAppIds = {"1250410", "2537590"};

struct SimDataFolder {
    std::filesystem::path folder;
    std::filesystem::path prefix; // the prefix the folder lies in; empty when none
};

// Nothing for a folder that cannot be told (no environment to go by, or a prefix without a
// single user's folder).
struct SimDataFolders {
    std::optional<SimDataFolder> roaming, local;
};

// `MSFSversion`: 0 the 2020 edition, 1 the 2024 edition.
SimDataFolders simDataFolders(int MSFSversion);

} // namespace sky
