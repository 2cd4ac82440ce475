#include "platform/known_folders.h"

#include <cstdlib>

namespace sky {
namespace {

std::optional<std::filesystem::path> fromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
}

} // namespace

std::optional<std::filesystem::path> knownFolderPath(KnownFolder id) {
    const bool roaming = id == KnownFolder::RoamingAppData;
    if (auto p = fromEnv(roaming ? "APPDATA" : "LOCALAPPDATA")) return p;
    if (auto p = fromEnv(roaming ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME")) return p;
    if (auto home = fromEnv("HOME"))
        return roaming ? *home / ".config" : *home / ".local" / "share";
    return std::nullopt;
}

} // namespace sky
