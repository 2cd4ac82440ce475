/*
 * Resolves per-user folders and the account name from environment variables, falling back from one
 * source to the next. Every lookup goes through fromEnv, which treats an empty variable as unset,
 * so a blank value moves on to the next source. Nothing is cached, so a changed variable shows at
 * the next call.
 */
#include "platform/known_folders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace sky {
namespace {

std::optional<std::string> fromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

std::optional<std::filesystem::path> pathFromEnv(const char* name) {
    if (auto value = fromEnv(name)) return std::filesystem::path(*value);
    return std::nullopt;
}

bool isRoaming(KnownFolder id) {
    return id == KnownFolder::RoamingAppData;
}

} // namespace

std::optional<std::filesystem::path> knownFolderPath(KnownFolder id) {
    if (auto p = knownFolderSet(id)) return p;
    return knownFolderOfDesktop(id);
}

std::optional<std::filesystem::path> knownFolderSet(KnownFolder id) {
    return pathFromEnv(isRoaming(id) ? "APPDATA" : "LOCALAPPDATA");
}

std::optional<std::filesystem::path> knownFolderOfDesktop(KnownFolder id) {
    const bool roaming = isRoaming(id);
    if (auto p = pathFromEnv(roaming ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME")) return p;
    // With HOME=/home/u this gives /home/u/.config for roaming and /home/u/.local/share otherwise.
    if (auto home = homeFolder()) return roaming ? *home / ".config" : *home / ".local" / "share";
    return std::nullopt;
}

std::optional<std::filesystem::path> homeFolder() {
    return pathFromEnv("HOME");
}

std::optional<std::filesystem::path> compatibilityPrefix() {
    return pathFromEnv("WINEPREFIX");
}

std::optional<std::string> accountName() {
    if (auto user = fromEnv("USER")) return user;
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    // A user id without an entry still returns 0 but leaves found null, so both are tested.
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr ||
        found->pw_name == nullptr || *found->pw_name == '\0') {
        return std::nullopt;
    }
    // pw_name points into the local buffer, so the name must be copied out before returning.
    return std::string(found->pw_name);
}

} // namespace sky
