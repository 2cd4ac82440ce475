/*
 * Records which store the user clicked for an edition and picks the folder text to show; the
 * folder dialog's start is later chosen from that record.
 */
#include "bridge/installer/install_page.h"

namespace sky {

namespace {

int& selection(InstallerState& s, int MSFSversion) {
    return MSFSversion == MSFS2020 ? s.MSFSversionselected : s.MSFSversionselected2024;
}

} // namespace

OptionClick storeOptionClicked(InstallerState& s, int MSFSversion, int appdata_type) {
    const bool steam = appdata_type == STEAM;
    // Stored even when the install was not detected, so browsing can still start in that store's
    // data folder.
    selection(s, MSFSversion) = steam ? 1 : 2;
    std::string folder = installDetected(s, appdata_type, MSFSversion)
                             ? installFolder(s, appdata_type, MSFSversion)
                             : std::string(steam ? steamNotDetectedText : msNotDetectedText);
    return {steam, !steam, std::move(folder)};
}

std::optional<std::string> browseStartFolder(const InstallerState& s, int MSFSversion) {
    const int chosen = MSFSversion == MSFS2020 ? s.MSFSversionselected : s.MSFSversionselected2024;
    const EditionFolders& f = editionFolders(s, MSFSversion);
    // No falling back to the other store's folder: choice 1 with appdata 0 gives nothing, even
    // when localappdata is 1.
    if (chosen == 1 && f.appdata == 1) return f.roaminga;
    if (chosen == 2 && f.localappdata == 1) return f.locala;
    return std::nullopt;
}

} // namespace sky
