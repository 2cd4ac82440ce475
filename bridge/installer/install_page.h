// The install page's store options and browse buttons: what a click stores and what the
// options and the folder box then show, and where the folder dialog starts.  Window thread.
#pragma once

#include "bridge/installer/discovery.h"

#include <optional>
#include <string>
#include <string_view>

namespace sky {

// Shown in the folder box when the chosen store's install was not found.
inline constexpr std::string_view steamNotDetectedText =
    "Not detected, please select the community folder if you are using\u00A0Steam\u00A0install.";
inline constexpr std::string_view msNotDetectedText =
    "Not detected, please select the community folder if you are using\u00A0Microsoft store or "
    "xbox\u00A0install.";

// The options' checked states and the folder box text after a store option click.
struct OptionClick {
    bool steamChecked;
    bool msChecked;
    std::string folder;
};

// A click on an edition's Steam (STEAM) or Microsoft Store (MICROSOFT_STORE) option:
// stores the choice (1 Steam, 2 Microsoft Store) and returns what the page shows.
OptionClick storeOptionClicked(InstallerState& s, int MSFSversion, int appdata_type);

// The folder the edition's folder dialog starts in: its roaming folder after Steam was
// chosen, the local one after Microsoft Store; nothing keeps the dialog's own.
std::optional<std::string> browseStartFolder(const InstallerState& s, int MSFSversion);

} // namespace sky
