// The user's application-data folders, as the shell's known-folder lookup gives them, the
// home folder, the compatibility prefix the environment names, and the user's account name.
// Roaming: APPDATA, else XDG_CONFIG_HOME, else $HOME/.config. Local: LOCALAPPDATA, else
// XDG_DATA_HOME, else $HOME/.local/share.  Safe from any thread (reads the environment and the
// password database only).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace sky {

enum class KnownFolder { RoamingAppData, LocalAppData };

// The folder, or nothing when the environment names none (the lookup failed).
// The folder need not exist.
std::optional<std::filesystem::path> knownFolderPath(KnownFolder id);

// The folder the environment names outright: APPDATA or LOCALAPPDATA.
std::optional<std::filesystem::path> knownFolderSet(KnownFolder id);

// The desktop's own folder that stands in when none is named outright: XDG_CONFIG_HOME or
// XDG_DATA_HOME, else under the home folder.
std::optional<std::filesystem::path> knownFolderOfDesktop(KnownFolder id);

// The home folder ($HOME), or nothing.
std::optional<std::filesystem::path> homeFolder();

// The Windows compatibility prefix the environment names (WINEPREFIX), or nothing.
std::optional<std::filesystem::path> compatibilityPrefix();

// The name of the account this process runs as: $USER, else the password database's name.
std::optional<std::string> accountName();

} // namespace sky
