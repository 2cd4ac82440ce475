/*
 * Points all seven settings paths into one folder at a time, so they cannot end up spread over
 * two. initStartValues has to run first, because chooseSettingsFolder builds its fallback from the
 * start directory. The roaming folder wins only when its test files are there; no file is created
 * or copied.
 */
#include "bridge/app/start_paths.h"

#include "platform/known_folders.h"

#include <array>
#include <system_error>

std::filesystem::path directoryPatHEADWINDASM;
std::filesystem::path logpath;
std::filesystem::path pathpath;
std::filesystem::path path2024;
std::filesystem::path expedpath;
std::filesystem::path auto_path_s;
std::filesystem::path efis_spath;
std::filesystem::path efis_cpath;

namespace {

constexpr std::string_view kFolderName = "Velmora";

struct SettingsFile {
    std::filesystem::path* path;
    std::string_view name;
};

// Holds the addresses of the globals, so a path added here moves with the others in both
// functions.
const std::array<SettingsFile, 7> kSettingsFiles{{
    {&logpath, "Velmora_log.txt"},
    {&pathpath, "path.txt"},
    {&path2024, "path2024.txt"},
    {&expedpath, "expedstatus.txt"},
    {&auto_path_s, "auto_start.txt"},
    {&efis_spath, "efis_seletor.txt"},
    {&efis_cpath, "efis_control.txt"},
}};

// The files whose presence makes a roaming settings folder count as complete.
constexpr std::array<std::string_view, 3> kRoamingTestFiles{"Velmora_log.txt", "path.txt",
                                                            "expedstatus.txt"};

void pointPathsInto(const std::filesystem::path& folder) {
    for (const auto& file : kSettingsFiles) *file.path = folder / file.name;
}

bool isCompleteSettingsFolder(const std::filesystem::path& folder) {
    // With the error code passed in, a folder that cannot be read counts as incomplete instead of
    // throwing.
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return false;
    for (auto name : kRoamingTestFiles)
        if (!std::filesystem::exists(folder / name, ec)) return false;
    return true;
}

} // namespace

void initStartValues(const std::filesystem::path& startDirectory) {
    directoryPatHEADWINDASM = startDirectory;
    pointPathsInto(startDirectory / kFolderName);
}

std::filesystem::path chooseSettingsFolder() {
    std::filesystem::path folder = directoryPatHEADWINDASM / kFolderName;
    // Without a roaming folder the choice stays with the start directory.
    if (auto roaming = sky::knownFolderPath(sky::KnownFolder::RoamingAppData)) {
        if (isCompleteSettingsFolder(*roaming / kFolderName)) folder = *roaming / kFolderName;
    }
    pointPathsInto(folder);
    return folder;
}
