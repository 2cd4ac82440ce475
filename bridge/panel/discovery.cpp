#include "bridge/panel/discovery.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "bridge/panel/decimal.h"
#include "bridge/panel/panel_link.h"
#include "bridge/panel/serial_port.h"
#include "platform/clock.h"

int init_efis = 0;

namespace {

std::atomic<bool (*)()> stopQuestion{nullptr};

bool stopping() {
    bool (*question)() = stopQuestion;
    return question != nullptr && question();
}

// One of the probe's waits; false when the program is ending.  With a stop question the
// wait goes in slices, each through the replaceable wait.
constexpr int kWaitSliceMs = 25;
bool probeWait(int ms) {
    if (stopQuestion.load() == nullptr) {
        sky::sleepMs(ms);
        return true;
    }
    for (int left = ms; left > 0; left -= kWaitSliceMs) {
        if (stopping()) return false;
        sky::sleepMs(std::min(left, kWaitSliceMs));
    }
    return !stopping();
}

constexpr int kFirstPort = 1;
constexpr int kLastPort = 256;
constexpr int kProbeWaitMs = 1000;
constexpr int kPanel = 901;
constexpr int kEfisPresent = 956;
constexpr int kEfisAbsent = 957;

bool newerFirmware(int code) {
    return code >= 902 && code <= 999;
}
bool otherFirmware(int code) {
    return code >= 801 && code <= 810;
}

// The panel's own reports (ND mode and range selectors, NAVAID switches, EFIS module) and its
// request for a full display refresh.  They share the band of newer firmware's answer, but
// one queued in front of the check's answer (a knob moved while the port is probed, a panel
// that has just started) is the panel speaking, not the answer: it is passed over when a
// code that is not one of them follows it.
struct CodeRange {
    int first;
    int last;
};
constexpr std::array<CodeRange, 5> kPanelReports{
    {{950, 957}, {960, 965}, {970, 972}, {980, 982}, {999, 999}}};

bool panelReport(int code) {
    return std::ranges::any_of(kPanelReports,
                               [code](CodeRange r) { return code >= r.first && code <= r.last; });
}

// The next token of `reply` delimited by ";" (empty tokens are skipped); null at the end.
const char* nextToken(const char*& cursor, std::size_t& length) {
    while (*cursor == ';') ++cursor;
    if (*cursor == '\0') return nullptr;
    const char* token = cursor;
    length = std::strcspn(cursor, ";");
    cursor += length;
    return token;
}

struct Reply {
    bool any = false; // a first token exists
    int first = 0;
    bool hasSecond = false;
    int second = 0;
};

int tokenCode(const char* token, std::size_t length) {
    char text[256];
    std::memcpy(text, token, length);
    text[length] = '\0';
    return sky::leadingInt(text);
}

Reply parseReply(const char* text) {
    std::vector<int> codes;
    const char* cursor = text;
    std::size_t length = 0;
    while (const char* t = nextToken(cursor, length)) codes.push_back(tokenCode(t, length));
    // The answer starts at the first code that is not a report; a reply of reports alone
    // is taken from its start.
    auto answer = std::ranges::find_if_not(codes, panelReport);
    if (answer == codes.end()) answer = codes.begin();
    Reply reply;
    if (answer == codes.end()) return reply;
    reply.any = true;
    reply.first = *answer;
    if (++answer != codes.end()) {
        reply.hasSecond = true;
        reply.second = *answer;
    }
    return reply;
}

} // namespace

int initSerial() {
    std::lock_guard lock(panelLinkLock);
    bool newerSeen = false;
    bool otherSeen = false;
    for (int n = kFirstPort; n <= kLastPort; ++n) {
        HANDLE port = OpenPort(n);
        if (port == nullptr) continue;
        bool waited = probeWait(kProbeWaitMs);
        if (waited) {
            SetPortBoudRate(port, 9600);
            SendData(port, "C,");
            waited = probeWait(kProbeWaitMs);
        }
        if (!waited) {
            ClosePort(port);
            break;
        }
        char text[256];
        if (ReciveData(port, text, 255) == 0) {
            ClosePort(port);
            continue;
        }
        const Reply reply = parseReply(text);
        if (reply.any && reply.first == kPanel) {
            if (reply.hasSecond && reply.second == kEfisPresent) init_efis = 1;
            if (reply.hasSecond && reply.second == kEfisAbsent) init_efis = 0;
            p1 = port;
            ++panelLinksOpened;
            return n;
        }
        if (reply.any && newerFirmware(reply.first)) newerSeen = true;
        if (reply.any && otherFirmware(reply.first)) otherSeen = true;
        ClosePort(port);
    }
    p1 = nullptr;
    if (stopping()) return 0;
    if (newerSeen) return 600;
    if (otherSeen) return 700;
    return 0;
}

void setDiscoveryStop(bool (*question)()) {
    stopQuestion = question;
}

int return_efis() {
    std::printf("efis status:%i\n", init_efis);
    return init_efis;
}
