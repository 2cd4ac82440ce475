#include "bridge/installer/saved_folders.h"

#include "bridge/installer/addon_folders.h"

#include <fstream>

namespace sky {

std::optional<std::string> readLastLine(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::optional<std::string> last;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > savedLineMax) break;
        last = line;
    }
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
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return;
    if (valid) {
        out << folderText;
    } else {
        out << noFolderMarker << "\r\n";
    }
}

} // namespace sky
