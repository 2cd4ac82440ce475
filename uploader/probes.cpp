/*
 * Asks the panel over a serial port what it runs, and holds the paths that the rest of the
 * uploader uses. The three questions share probe(): it sends a request on an open port, and
 * tokenValues turns the one reply into numbers, which each caller judges by its own ranges. The
 * callers open the port, and close it before they look at the reply, so no result leaves it open.
 * A port that opens costs about two seconds of blocking waits.
 */
#include "uploader/probes.h"

#include <cstring>
#include <vector>

#include "bridge/panel/decimal.h"
#include "bridge/panel/panel_link.h"
#include "bridge/panel/serial_port.h"
#include "platform/clock.h"
#include "platform/known_folders.h"

namespace fwloader {

std::filesystem::path programfile;
std::filesystem::path logPaths;
std::string firmwarepath;
std::string logpath;
HANDLE p2 = nullptr;

namespace {

constexpr int kFirstPort = 1;
constexpr int kLastPort = 256;
constexpr int kProbeWaitMs = 1000;
constexpr int kPanel = 901;
constexpr int kSpadOffset = 700;
constexpr int kEarliestDate = 20230000;
constexpr int kLatestDate = 30000000;
constexpr int kPanelHeadingAtClose = 888;

constexpr const char* kLogName = "Velmora_Firmware_Update_log.txt";
constexpr const char* kRoamingFolder = "Velmora_Firmware_Uploader";
constexpr const char* kRoamingBuildFolder = "20241117";

bool otherFirmware(int code) {
    return code >= 801 && code <= 810;
}

std::string defaultLogPath() {
    return (logPaths / kLogName).string();
}

// The values of the reply's ";"-separated tokens (empty ones skipped), each its leading
// decimal number.
std::vector<int> tokenValues(const char* reply) {
    // For example "901;;20241117;" gives {901, 20241117}: a run of ";" counts as one separator and
    // a trailing one adds nothing.
    std::vector<int> values;
    const char* cursor = reply;
    while (*cursor != '\0') {
        while (*cursor == ';') ++cursor;
        if (*cursor == '\0') break;
        const std::size_t length = std::strcspn(cursor, ";");
        values.push_back(sky::leadingInt(std::string(cursor, length).c_str()));
        cursor += length;
    }
    return values;
}

// Opens, waits, sets 9600 baud, sends `request`, waits and reads once: the reply's token
// values, empty when nothing (or only ";") came.  The port is left open in `port`.
std::vector<int> probe(HANDLE port, const char* request) {
    sky::sleepMs(kProbeWaitMs);
    SetPortBoudRate(port, 9600);
    SendData(port, request);
    sky::sleepMs(kProbeWaitMs);
    // One byte more than is asked for, leaving room for the terminator that tokenValues stops at.
    char text[256];
    if (ReciveData(port, text, 255) == 0) return {};
    return tokenValues(text);
}

void closePort(HANDLE& port) {
    ClosePort(port);
    port = nullptr;
}

} // namespace

void initPaths(const std::filesystem::path& workingDirectory) {
    programfile = workingDirectory;
    logPaths = workingDirectory;
    firmwarepath = (programfile / "firmware" / "Dorvik_20241117.ino.hex").string();
    logpath = defaultLogPath();
}

void chooseLogPath() {
    const auto roaming = sky::knownFolderPath(sky::KnownFolder::RoamingAppData);
    logpath = defaultLogPath();
    if (!roaming) return;
    const auto folder = *roaming / kRoamingFolder / kRoamingBuildFolder;
    std::error_code ec;
    // These forms of exists do not throw: a folder that cannot be examined counts as missing, and
    // the default path stays.
    if (std::filesystem::exists(folder, ec) && std::filesystem::exists(folder / kLogName, ec))
        logpath = (folder / kLogName).string();
}

int initSerial() {
    int remembered = 0;
    for (int n = kFirstPort; n <= kLastPort; ++n) {
        p1 = OpenPort(n);
        if (p1 == nullptr) continue;
        const std::vector<int> reply = probe(p1, "C,");
        closePort(p1);
        if (reply.empty()) continue;
        if (reply.front() == kPanel) return n;
        // Only remembered, as a later port may still answer 901. If COM5 alone answers 801, the
        // result is 705. The sums start at 701, so a caller can tell them from a plain port
        // number, which ends at 256.
        if (otherFirmware(reply.front())) remembered = n;
    }
    return remembered != 0 ? remembered + kSpadOffset : 0;
}

int checkserial(int port) {
    p2 = OpenPort(port);
    if (p2 == nullptr) return 0;
    const std::vector<int> reply = probe(p2, "C,");
    closePort(p2);
    if (reply.empty()) return 0;
    if (otherFirmware(reply.front())) return 2;
    return reply.front() == kPanel ? 1 : 0;
}

int checkbuilddate(int port) {
    p2 = OpenPort(port);
    if (p2 == nullptr) return 0;
    // The hardware check and the build-date request in one write of four bytes.
    const std::vector<int> reply = probe(p2, "C,9,");
    closePort(p2);
    // The date is found by its range, not by its place: in {901, 20241117} the 901 lies below
    // 20230000 and is passed over.
    for (int v : reply)
        if (v >= kEarliestDate && v <= kLatestDate) return v;
    return 0;
}

int closeSerial() {
    if (p1 == nullptr) return 0;
    sendHeading(kPanelHeadingAtClose);
    closePort(p1);
    return 0;
}

} // namespace fwloader
