/*
 * Finds the running executable's folder through the kernel's link to it, without throwing when
 * that fails.
 */
#include "platform/program_path.h"

#include <system_error>

namespace sky {

std::filesystem::path programDirectory() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && self.has_parent_path()) return self.parent_path();
    return std::filesystem::current_path(ec);
}

} // namespace sky
