// Discovery of the simulator installs (2020 and 2024 editions, Steam and Microsoft
// Store): each edition's application-data folders (sim_data_folders), each install's
// Community folder, the packages folder its UserCfg.opt names (translated into the
// simulator's prefix where it runs in one), and the texts of the install page's two halves.
// The state lives in InstallerState; window thread only, while the window is built.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace sky {

// `appdata_type`: which store; `MSFSversion`: which edition.
inline constexpr int STEAM = 0, MICROSOFT_STORE = 1;
inline constexpr int MSFS2020 = 0, MSFS2024 = 1;

// Where one edition's installs are looked for: the roaming and local application-data
// folders of the user it runs as, and the compatibility prefix each lies in (empty when
// none), into which the Windows paths its UserCfg.opt names are translated.
struct EditionFolders {
    std::string appdatapath, localdatapath; // the roaming and local application-data folders
    int appdata = 0, localappdata = 0;      // 1 when that folder was obtained
    std::string roaminga, locala;           // copies kept for the browse buttons
    std::string appdataprefix, localdataprefix;
};

// What discovery found and what the user chose on the install page.  Flags, once set,
// stay set.  The Community folder texts are "0" when not found.
struct InstallerState {
    std::array<EditionFolders, 2> folders; // by edition

    bool STEAMdetected = false, WSdetected = false;
    bool STEAMdetected2024 = false, WSdetected2024 = false;
    bool STEAMdetected_u = false, WSdetected_u = false; // the install has a UserCfg.opt
    bool STEAMdetected2024_u = false, WSdetected2024_u = false;
    bool STEAMdetected_u_l = false, WSdetected_u_l = false; // ...with a packages line
    bool STEAMdetected2024_u_l = false, WSdetected2024_u_l = false;

    std::string steampath = "0", MSpath = "0", steampath2024 = "0", MSpath2024 = "0";
    std::string steampath_UserCfg = "0", MSpath_UserCfg = "0";
    std::string steampath_UserCfg2024 = "0", MSpath_UserCfg2024 = "0";

    // 0 both stores, 1 Microsoft Store only, 2 Steam only, 3 none.
    int MSFSversiondetected = 0, MSFSversiondetected2024 = 0;

    // The store last chosen on the page: 1 Steam, 2 Microsoft Store, 0 none yet.
    int MSFSversionselected = 0, MSFSversionselected2024 = 0;
};

// The bridge's own state, used by the window.
InstallerState& installerState();

// What one edition's half of the install page shows.  An option left empty keeps its
// checked state.
struct EditionHalf {
    std::string detection;              // `Verify` / `label5`
    std::optional<std::string> caution; // `Caution`, 2020 half only
    std::optional<bool> msChecked;      // `WindowsStore` / `radioButton1`
    std::optional<bool> steamChecked;   // `Steam` / `radioButton2`
    std::string folder;                 // `Path` / `textBox1`
};

inline constexpr std::string_view appdataNotFoundText =
    "Can't locate Appdata folder. Please manually select the path.";
inline constexpr std::string_view communityNotFoundText =
    "Unable to locate MSFS Community folder. Please manually select it here if you are using "
    "boxed edition or have custom\u00A0location.";
inline constexpr std::string_view cautionText =
    "Caution: Verify the correct Community location or modify before install.";
// Detection line by summary (0 both, 1 Microsoft Store, 2 Steam, 3 none).
inline constexpr std::array<std::string_view, 4> detectionTexts = {
    "Steam and Windows Store are detected.",
    "Windows Store Version is detected.",
    "Steam Version is detected.",
    "The MSFS community folder can't be found.",
};

// The folders of edition `MSFSversion` (MSFS2020 or MSFS2024).
inline EditionFolders& editionFolders(InstallerState& s, int MSFSversion) {
    return s.folders[static_cast<std::size_t>(MSFSversion)];
}
inline const EditionFolders& editionFolders(const InstallerState& s, int MSFSversion) {
    return s.folders[static_cast<std::size_t>(MSFSversion)];
}

// Asks for each edition's two application-data folders (first step of the start-up).
void readKnownFolders(InstallerState& s);

// The install's default Community folder when its data folder is there (setting its
// detected flag), else "0".
std::string searchMSFSversion(InstallerState& s, int appdata_type, int MSFSversion);

// The Community folder named by the install's UserCfg.opt, else "0".  Only for an install
// already detected.  Inside a prefix the folder is translated into it; one that cannot be
// translated gives the no-folder text (communityNotFoundText).
std::string searchMSFSversion_u(InstallerState& s, int appdata_type);
std::string searchMSFSversion2024_u(InstallerState& s, int appdata_type);

// The edition's summary, with the UserCfg.opt folders replacing the default ones, and
// the texts of its half of the page.
EditionHalf DisplayVersionDetected(InstallerState& s);
EditionHalf DisplayVersion2024Detected(InstallerState& s);

// Install detection for both editions (after readKnownFolders): the 2020 and 2024 halves.
std::array<EditionHalf, 2> detectInstalls(InstallerState& s);

// One install's detected flag and Community folder text ("0" when not found).
bool installDetected(const InstallerState& s, int appdata_type, int MSFSversion);
const std::string& installFolder(const InstallerState& s, int appdata_type, int MSFSversion);

// The half for an edition's summary and folders (also used when the install page comes
// back later).
EditionHalf editionHalf(int summary, const std::string& steamFolder, const std::string& msFolder,
                        bool withCaution);

} // namespace sky
