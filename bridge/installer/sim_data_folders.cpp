#include "bridge/installer/sim_data_folders.h"

#include "bridge/installer/prefix_paths.h"
#include "bridge/installer/steam_libraries.h"
#include "platform/known_folders.h"

#include <string>
#include <vector>

namespace sky {
namespace fs = std::filesystem;

namespace {

// The game runs as this user in every prefix Steam makes.
constexpr std::string_view steamPrefixUser = "steamuser";

struct Prefix {
    fs::path folder;
    std::vector<std::string> userNames; // the user's folder names to try first
};

// The simulator's prefix for the edition: WINEPREFIX when set, else the edition's Steam
// prefix; nothing when neither applies.
std::optional<Prefix> simPrefix(int MSFSversion) {
    if (auto named = compatibilityPrefix()) {
        std::vector<std::string> names;
        if (auto account = accountName()) names.push_back(*account);
        return Prefix{std::move(*named), std::move(names)};
    }
    const auto home = homeFolder();
    if (!home) return std::nullopt;
    const auto prefix =
        steamPrefix(steamLibraries(*home), steamAppIds[static_cast<std::size_t>(MSFSversion != 0)]);
    if (!prefix) return std::nullopt;
    return Prefix{*prefix, {std::string(steamPrefixUser)}};
}

// The application-data folders of the prefix's user; none when the prefix is not named by
// an absolute path or has no single user's folder.
SimDataFolders prefixFolders(const Prefix& prefix) {
    if (!prefix.folder.is_absolute()) return {};
    const auto user = prefixUserFolder(prefix.folder, prefix.userNames);
    if (!user) return {};
    const PrefixAppData data = prefixAppData(*user);
    return {SimDataFolder{data.roaming, prefix.folder}, SimDataFolder{data.local, prefix.folder}};
}

std::optional<SimDataFolder> outside(std::optional<fs::path> folder) {
    if (!folder) return std::nullopt;
    return SimDataFolder{std::move(*folder), {}};
}

} // namespace

SimDataFolders simDataFolders(int MSFSversion) {
    SimDataFolders out;
    out.roaming = outside(knownFolderSet(KnownFolder::RoamingAppData));
    out.local = outside(knownFolderSet(KnownFolder::LocalAppData));
    if (out.roaming && out.local) return out;
    SimDataFolders fallback;
    if (const auto prefix = simPrefix(MSFSversion)) {
        fallback = prefixFolders(*prefix);
    } else {
        fallback = {outside(knownFolderOfDesktop(KnownFolder::RoamingAppData)),
                    outside(knownFolderOfDesktop(KnownFolder::LocalAppData))};
    }
    if (!out.roaming) out.roaming = std::move(fallback.roaming);
    if (!out.local) out.local = std::move(fallback.local);
    return out;
}

} // namespace sky
