// Starting other programs: the firmware uploader beside the bridge, the bridge beside the
// uploader, the uploader's programmer, and the desktop's web page opener.  None goes through
// a shell: the program gets exactly the arguments given.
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

// A started program whose standard error is read through a pipe.
struct ErrorCapturingChild {
    pid_t pid = -1;       // -1: the program could not be started
    int errorOutput = -1; // read end of its standard error (close-on-exec); the caller closes it
};

// Starts `program` (a path; no search) with `arguments`: its standard input and output are
// the null device (it never waits on them), its standard error goes into the returned pipe,
// and it leads a process group of its own, so that endProcessGroup also ends whatever it
// started in turn.
ErrorCapturingChild startCapturingErrors(const std::filesystem::path& program,
                                         const std::vector<std::string>& arguments);

// Kills the process group that `pid` leads.
void endProcessGroup(pid_t pid);

// Waits until the child `pid` has ended: its exit status (0 to 255), or -1 when it was ended
// by a signal or cannot be waited for.
int waitForExit(pid_t pid);

} // namespace sky
