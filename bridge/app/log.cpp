/*
 * Writes the program's log through one helper that holds logLock during the whole file write, so
 * entries from different threads do not mix.
 */
#include "bridge/app/log.h"

#include "bridge/app/start_paths.h"

#include "platform/plain_file.h"

#include <string>

std::mutex logLock;

namespace {

void writeLog(std::string_view text, bool append) {
    std::lock_guard lock(logLock);
    sky::writePlainFile(logpath, text, append);
}

} // namespace

void logStart() {
    writeLog("------Velmora MSFS RWK version " + std::string(version) + " loaded------\n", false);
}

void logAppend(std::string_view entry) {
    writeLog(entry, true);
}
