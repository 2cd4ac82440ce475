// Steam's library list read from any bytes: the reading ends, and every path it gives is an
// absolute path without a control character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bridge/installer/addon_folders.h"
#include "bridge/installer/steam_libraries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exactly sized copy, so that the sanitizer sees any read past the end.
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& path : sky::libraryFolderPaths(text)) {
        if (!path.starts_with('/') || !sky::isPathText(path)) std::abort();
    }
    return 0;
}
