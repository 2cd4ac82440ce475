#include "bridge/panel/discovery.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "bridge/panel/decimal.h"
#include "bridge/panel/panel_link.h"
#include "bridge/panel/serial_port.h"
#include "platform/clock.h"

int init_efis = 0;

namespace {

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

Reply parseReply(const char* text) {
    Reply reply;
    const char* cursor = text;
    std::size_t length = 0;
    char token[256];
    for (int i = 0; i < 2; ++i) {
        const char* t = nextToken(cursor, length);
        if (t == nullptr) break;
        std::memcpy(token, t, length);
        token[length] = '\0';
        if (i == 0) {
            reply.any = true;
            reply.first = sky::leadingInt(token);
        } else {
            reply.hasSecond = true;
            reply.second = sky::leadingInt(token);
        }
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
        sky::sleepMs(kProbeWaitMs);
        SetPortBoudRate(port, 9600);
        SendData(port, "C,");
        sky::sleepMs(kProbeWaitMs);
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
            return n;
        }
        if (reply.any && newerFirmware(reply.first)) newerSeen = true;
        if (reply.any && otherFirmware(reply.first)) otherSeen = true;
        ClosePort(port);
    }
    p1 = nullptr;
    if (newerSeen) return 600;
    if (otherSeen) return 700;
    return 0;
}

int return_efis() {
    std::printf("efis status:%i\n", init_efis);
    return init_efis;
}
