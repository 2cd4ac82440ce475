// The saved Community folders: path.txt (2020 edition) and path2024.txt (2024 edition),
// each holding the folder text as the user left it in the install page, or the no-folder
// marker.  Plain file access; any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sky {

// Written when no valid folder was given for an edition.
inline constexpr std::string_view noFolderMarker = "94340634";
// Lines longer than this end the reading; they are never held whole.
inline constexpr std::size_t savedLineMax = 499;

// The last line of the file without its line end; nothing when the file is missing, is not
// a regular file (a FIFO, a device) or holds no line.  A line longer than savedLineMax ends
// the reading: the line before it counts.  A file far longer than the installer ever writes
// (64 KiB) holds no line: its last one is never reached.
std::optional<std::string> readLastLine(const std::filesystem::path& file);

// The folder the file names now: its last line, or empty when there is none or the line
// holds a control character (isPathText), which no folder text does.
std::string savedFolderText(const std::filesystem::path& file);

// False when the file's last line is the no-folder marker, true otherwise (also for a
// missing or empty file).  Stores savedFolderText in `folder`.
bool readSavedFolder(const std::filesystem::path& file, std::string& folder);

// Replaces the file's content: the folder text without a line end when `valid`, else the
// marker and a CR LF line end.  A file that cannot be written, or anything but a regular
// file, is left as it is.
void writeSavedFolder(const std::filesystem::path& file, std::string_view folderText, bool valid);

} // namespace sky
