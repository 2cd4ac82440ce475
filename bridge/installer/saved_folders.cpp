#include "bridge/installer/saved_folders.h"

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

bool readSavedFolder(const std::filesystem::path& file, std::string& folder) {
    folder = readLastLine(file).value_or(std::string());
    return folder != noFolderMarker;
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
