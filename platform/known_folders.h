// The user's application-data folders, as the shell's known-folder lookup gives
// them.  Roaming: APPDATA, else XDG_CONFIG_HOME, else $HOME/.config.  Local:
// LOCALAPPDATA, else XDG_DATA_HOME, else $HOME/.local/share.  A user running the
// simulator under a compatibility layer points APPDATA/LOCALAPPDATA at that
// prefix's folders.  Safe from any thread (reads the environment only).
#pragma once

#include <filesystem>
#include <optional>

namespace sky {

enum class KnownFolder { RoamingAppData, LocalAppData };

// The folder, or nothing when the environment names none (the lookup failed).
// The folder need not exist.
std::optional<std::filesystem::path> knownFolderPath(KnownFolder id);

} // namespace sky
