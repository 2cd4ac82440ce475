// Steam's game libraries on this machine: the default library in the home folder, the
// libraries Steam's own list (steamapps/libraryfolders.vdf, Valve's KeyValues text) names,
// and the compatibility prefix Steam made for a game in them.  Reads the disk only; any
// thread.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

// The "path" values of the library entries (the numbered entries of the "libraryfolders"
// root) of a libraryfolders.vdf text, in the list's order: only absolute paths without a
// control character, the first "path" of an entry.  Text after a fault in the format (an
// unclosed quote or brace, a brace out of place, nesting deeper than Steam writes) is not
// read; what came before it counts.
std::vector<std::string> libraryFolderPaths(std::string_view vdf);

// The libraries there are: the default one (home/.local/share/Steam, also reached as
// home/.steam/steam), then each one its list names, in that order; each once however it is
// reached, and only those that are folders.
std::vector<std::filesystem::path> steamLibraries(const std::filesystem::path& home);

// The prefix Steam made for the game `appId` (library/steamapps/compatdata/<appId>/pfx) in
// the first library that has one.
std::optional<std::filesystem::path> steamPrefix(std::span<const std::filesystem::path> libraries,
                                                 std::string_view appId);

} // namespace sky
