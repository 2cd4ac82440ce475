#include "bridge/app/settings.h"

#include "platform/plain_file.h"

#include <string>

std::atomic<std::int32_t> autostart{0};

namespace {

// A settings file holds one small number; a page is far more than any holds.
constexpr std::size_t kSettingBytes = 4096;

} // namespace

std::int32_t readSettingValue(const std::filesystem::path& file) {
    sky::PlainFileIn in(file, kSettingBytes);
    std::int32_t value = 0;
    if (!(in >> value)) return 0;
    return value;
}

void writeSettingValue(const std::filesystem::path& file, std::int32_t value) {
    std::error_code ec;
    if (!std::filesystem::is_directory(file.parent_path(), ec)) return;
    sky::writePlainFile(file, std::to_string(value));
}
