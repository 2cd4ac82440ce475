// A Windows compatibility prefix on disk (the folder that holds drive_c and dosdevices): the
// Windows user's folder and application-data folders inside it, and the translation of a
// Windows path read from the simulator's files into the folder it names there.  Reads the
// disk, writes nothing; any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sky {

// The Windows user's folder: prefix/drive_c/users/<name> for the first of `names` that is a
// folder there, else the only folder there besides "Public"; nothing otherwise.
std::optional<std::filesystem::path> prefixUserFolder(const std::filesystem::path& prefix,
                                                      std::span<const std::string> names);

// The user's roaming and local application-data folders inside the user's folder:
// AppData/Roaming and AppData/Local, or, in a prefix of the older layout that has no
// AppData folder, "Application Data" and "Local Settings/Application Data".
struct PrefixAppData {
    std::filesystem::path roaming, local;
};
PrefixAppData prefixAppData(const std::filesystem::path& userFolder);

// The existing folder that the Windows path ("C:\Users\...") names inside the prefix: the
// drive through the prefix's dosdevices link ("c:" is drive_c also without one), then each
// step, split at backslashes (or slashes), matched against the names on disk without regard
// to letter case (an exact name first; two names that differ only in case match neither).
// Nothing for a path that is not absolute on a drive, names a drive the prefix lacks, holds
// a "." or ".." step or a control character, or a step that is not there or not a folder.
std::optional<std::filesystem::path> windowsPathInPrefix(const std::filesystem::path& prefix,
                                                         std::string_view windowsPath);

} // namespace sky
