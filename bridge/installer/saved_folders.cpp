#include "bridge/installer/saved_folders.h"

#include "bridge/installer/addon_folders.h"

#include "platform/plain_file.h"

namespace sky {

namespace {

// The installer writes one line; a file hand-edited into many is still read to a bound.
constexpr std::size_t savedFileBytes = 64 * 1024;

} // namespace

std::optional<std::string> readLastLine(const std::filesystem::path& file) {
    PlainFileIn in(file, savedFileBytes);
    std::optional<std::string> last;
    std::string line;
    // One character more than a folder line holds leaves room for a CR LF line end.
    while (in.nextLine(line, savedLineMax + 1) == PlainFileIn::Line::Read) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > savedLineMax) break;
        last = line;
    }
    // Past the cap the file's last line cannot be known: none counts.
    if (in.overCap()) return std::nullopt;
    return last;
}

namespace {

std::string folderText(const std::optional<std::string>& line) {
    return line && isPathText(*line) ? *line : std::string();
}

} // namespace

std::string savedFolderText(const std::filesystem::path& file) {
    return folderText(readLastLine(file));
}

bool readSavedFolder(const std::filesystem::path& file, std::string& folder) {
    const std::optional<std::string> last = readLastLine(file);
    folder = folderText(last);
    return last != noFolderMarker;
}

void writeSavedFolder(const std::filesystem::path& file, std::string_view folderText, bool valid) {
    writePlainFile(file, valid ? std::string(folderText) : std::string(noFolderMarker) + "\r\n");
}

} // namespace sky
