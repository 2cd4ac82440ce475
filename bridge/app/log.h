// The bridge's plain log file (logpath): truncated and started with the banner at every
// program start, then appended one entry at a time.  Safe from any thread: every append
// opens, writes and closes the file under logLock.
#pragma once

#include <mutex>
#include <string_view>

extern std::mutex logLock;

// Truncates the log and writes the banner "------Velmora MSFS RWK version <version>
// loaded------\n".  A log that cannot be written is left alone.
void logStart();

// Appends one entry as it stands (most entries begin with their own line break); dropped
// without a message when the log cannot be opened.
void logAppend(std::string_view entry);
