// Starting other programs: the firmware uploader beside the bridge, and the desktop's web
// page opener.  Neither goes through a shell: the program gets exactly the arguments given.
// The child inherits the environment and working directory but no open file other than the
// standard three (the panel's port stays the bridge's alone).  Any thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace sky {

// Starts `program` (a path; no search) with `arguments` after the program name.  Returns
// the child's id, or -1 when it could not be started.  The child is not waited for.
pid_t CreateProcessW(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments);

// Opens `url` with the desktop's opener ("xdg-open", or the program named by
// SKYBRIDGE_URL_OPENER), the address as its single argument.  False when the opener could
// not be started.
bool ShellExecuteW(const std::string& url);

} // namespace sky
