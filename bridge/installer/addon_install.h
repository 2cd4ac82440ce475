// Installing the companion add-on: the start-up choice between the install page and the
// main page, the removal of old add-on versions from the saved Community folders, the
// Install button's work and the removal of the current version that the simulator worker
// asks for.  Owns the saved folders WASM_folder/WASM_folder2024 and the add-on source
// WASMpath.  Window thread, except delete_wrong_WASM (simulator worker, workers paused).
#pragma once

#include "bridge/installer/discovery.h"

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace sky {

// The saved Community folders of the 2020 and 2024 editions.  Written on the window
// thread before the main page starts or resumes the simulator worker, which reads them.
extern std::string WASM_folder, WASM_folder2024;

// The add-on folder the Install button copies: "Velmora/Velmora_WASM_V2.0.7" in the
// program's folder, where the build puts it.  Fixed before main runs (tests point it
// elsewhere).
extern std::string WASMpath;

// Appends one entry to the bridge's log.
using LogFn = std::function<void(std::string_view)>;

// The files and folders the installer works with, and where its log lines go.
struct InstallerSetup {
    std::filesystem::path pathFile;     // path.txt: saved 2020 Community folder
    std::filesystem::path path2024File; // path2024.txt: saved 2024 Community folder
    std::filesystem::path addon = WASMpath;
    LogFn log;
};

// The install page as the installer drives it.  Window thread.
class InstallPage {
  public:
    virtual ~InstallPage() = default;
    virtual void showEditionHalf(int MSFSversion, const EditionHalf& half) = 0;
    virtual void setInstallEnabled(bool enabled) = 0;
    virtual void setProgress(int value) = 0;
    virtual void setFolderNotFoundVisible(bool visible) = 0;
    // Shows the main page and starts or resumes the workers.
    virtual void changetoscreentwo() = 0;
};

// The log texts of one edition's Community folder.
struct EditionLogTexts {
    std::string_view previousFound, deleting, errorPrefix, currentFound, installing;
};
inline constexpr std::array<EditionLogTexts, 2> editionLogTexts = {{
    {"-Velmora - Previous WASM folder found-\n", "\n-Velmora - Deleting WASM folder-\n",
     "ERROR CODE - ", "-Velmora - WASM folder found-\n", "-Velmora - Installing WASM folder-\n"},
    {"-Velmora 2024 - Previous WASM folder found-\n", "\n-Velmora 2024 - Deleting WASM folder-\n",
     "ERROR CODE 2024 - ", "-Velmora 2024 - WASM folder found-\n",
     "-Velmora 2024 - Installing WASM folder-\n"},
}};
inline constexpr std::string_view deleteErrorSuffix = " - Unable to delete WASM folder\n";

// False when the saved file's last line is the no-folder marker; stores the line in
// WASM_folder (WASM_folder2024).
bool savepath(const InstallerSetup& setup);
bool savepath2024(const InstallerSetup& setup);

// Removes the old versions from the saved folder, then whether it holds the current one.
bool detectexistingWASMfolder(const InstallerSetup& setup);
bool detectexisting2024WASMfolder(const InstallerSetup& setup);

// Removes every old version from `folder`: up to five looks and deletes per version, each
// delete followed by a 500 ms wait (every look with `waitEveryLook`).
void removeOldVersions(const std::filesystem::path& folder, const EditionLogTexts& texts,
                       bool waitEveryLook, const InstallerSetup& setup);

// The start-up choice (the window's constructor calls it with 1): the main page when every
// saved Community folder holds the current add-on, then discovery fills the install page.
void WASMINSTALL(int detectexisting, const InstallerSetup& setup, InstallerState& state,
                 InstallPage& page);

// The Install button's work on the two folder box texts.
void installClick(const std::string& P20, const std::string& P24, const InstallerSetup& setup,
                  InstallPage& page);

// Removes the current add-on from the saved 2024 and then 2020 Community folder.
void delete_wrong_WASM(const InstallerSetup& setup);

} // namespace sky
