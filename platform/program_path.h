// The folder of the running program (the stand-in for the module file name lookup).
// Safe from any thread.
#pragma once

#include <filesystem>

namespace sky {

// The folder that holds the running program's file; the working directory when the
// system cannot tell.
std::filesystem::path programDirectory();

} // namespace sky
