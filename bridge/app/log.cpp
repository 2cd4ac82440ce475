#include "bridge/app/log.h"

#include "bridge/app/start_paths.h"

#include <fstream>
#include <string>

std::mutex logLock;

namespace {

void writeLog(std::string_view text, std::ios::openmode mode) {
    std::lock_guard lock(logLock);
    std::ofstream out(logpath, std::ios::binary | mode);
    if (out) out << text;
}

} // namespace

void logStart() {
    writeLog("------Velmora MSFS RWK version " + std::string(version) + " loaded------\n",
             std::ios::trunc);
}

void logAppend(std::string_view entry) {
    writeLog(entry, std::ios::app);
}
