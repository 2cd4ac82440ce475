#include "bridge/panel/panel_input.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "bridge/panel/decimal.h"
#include "bridge/panel/panel_link.h"
#include "bridge/panel/serial_port.h"

char recvstr[256];
char inDataBuffer[2560];
char* split = nullptr;
int LLH = 777;
int NEW_FIRMWARE = 0;

float HDG_value = 0.0f;
float SPD_value = 0.0f;
float ALT_value = 0.0f;
float VS_value = 0.0f;
float baro_value = 0.0f;

int HDG_value_dash = 0;
int SPD_value_dash = 0;
int VS_value_dash = 0;
int BARO_value_dash = 0;
int hdg_initial_brute = 0;
int spd_initial_brute = 0;
int alt_initial_brute = 0;
int vs_initial_brute = 0;
int baro_initial_brute = 0;

namespace {

struct Codes {
    int first;
    int last;
    constexpr bool holds(int code) const { return code >= first && code <= last; }
};

// The EFIS module's codes, dropped while the module is absent.  956 and 957 (module present,
// absent) are the panel's own report and always count.
constexpr std::array<Codes, 5> efisCodes{{{61, 89}, {94, 95}, {101, 104}, {950, 955}, {958, 989}}};

constexpr int buildDateFirst = 20230000;
constexpr int buildDateLast = 30000000;

constexpr std::size_t kCapacity = sizeof inDataBuffer - 1;

// The message being handled and its code text; `split` points at the latter.
char messageText[sizeof inDataBuffer];
char codeText[sizeof inDataBuffer];

// A knob whose turn may carry the new absolute value.
struct Knob {
    int up;
    int down;
    float* value;
    int* initial;
    int* dash; // null: the knob has no dash flag
};

constexpr std::array<Knob, 5> kKnobs{{
    {3, 4, &HDG_value, &hdg_initial_brute, &HDG_value_dash},
    {13, 14, &SPD_value, &spd_initial_brute, &SPD_value_dash},
    {17, 18, &ALT_value, &alt_initial_brute, nullptr},
    {21, 22, &VS_value, &vs_initial_brute, &VS_value_dash},
    {101, 102, &baro_value, &baro_initial_brute, &BARO_value_dash},
}};

constexpr std::array<int*, 4> kDashFlags{&BARO_value_dash, &SPD_value_dash, &HDG_value_dash,
                                         &VS_value_dash};

// User input: codes up to 89 and from 100 to 899; the rest are reports and answers.
bool isUserInput(int code) {
    return code <= 89 || (code >= 100 && code <= 899);
}

// The link the buffer's text came from.  A panel unplugged in the middle of a message, or
// let go and found again, leaves text that the next link's first answer must not complete: a
// knob value or a build date made of two panels' bytes.
std::uint32_t bufferedLink = 0;

void forgetTextOfAGoneLink() {
    const std::uint32_t link = panelLinksOpened.load();
    if (link == bufferedLink) return;
    bufferedLink = link;
    inDataBuffer[0] = '\0';
}

// Drops the oldest complete message; false when there is none.
bool dropOldestMessage() {
    if (std::strchr(inDataBuffer, ';') == nullptr) return false;
    dropFirstMessage();
    return true;
}

} // namespace

void Indata() {
    recvstr[0] = '\0';
    {
        std::lock_guard lock(panelLinkLock); // no new link between the check and the read
        forgetTextOfAGoneLink();
        receiveData(recvstr);
    }
    appendReceived();
}

void appendReceived() {
    const std::size_t add = strnlen(recvstr, sizeof recvstr - 1);
    std::size_t have = strnlen(inDataBuffer, kCapacity);
    inDataBuffer[have] = '\0';
    while (have + add > kCapacity && dropOldestMessage()) have = std::strlen(inDataBuffer);
    if (have + add > kCapacity) {
        inDataBuffer[0] = '\0'; // one unfinished fragment longer than any message
        have = 0;
    }
    std::memcpy(inDataBuffer + have, recvstr, add);
    inDataBuffer[have + add] = '\0';
}

void process() {
    split = nullptr;
    const char* end = std::strchr(inDataBuffer, ';');
    if (end == nullptr) return;
    const auto length = static_cast<std::size_t>(end - inDataBuffer);
    std::memcpy(messageText, inDataBuffer, length);
    messageText[length] = '\0';
    value_feedback(messageText, ",");
    const std::size_t codeLength = std::strcspn(messageText, ",");
    std::memcpy(codeText, messageText, codeLength);
    codeText[codeLength] = '\0';
    split = codeText;
}

void value_feedback(char* str, const char* /*comma*/) {
    if (str == nullptr) return;
    const int code = sky::leadingInt(str);
    if (isUserInput(code)) LLH = code;
    for (const Knob& knob : kKnobs) {
        if (code != knob.up && code != knob.down) continue;
        const char* value = std::strchr(str, ',');
        if (value == nullptr) {
            for (int* flag : kDashFlags) *flag = 0;
            return;
        }
        NEW_FIRMWARE = 1;
        *knob.value = sky::leadingDecimal(value + 1);
        *knob.initial = 1;
        if (knob.dash != nullptr) *knob.dash = 1;
        return;
    }
}

void dropFirstMessage() {
    char* end = std::strchr(inDataBuffer, ';');
    if (end == nullptr) return;
    std::memmove(inDataBuffer, end + 1, std::strlen(end + 1) + 1);
}

bool isEfisCode(int code) {
    return std::any_of(efisCodes.begin(), efisCodes.end(),
                       [code](const Codes& r) { return r.holds(code); });
}

int takeMessage(bool efisFilter) {
    int code = sky::leadingInt(split);
    dropFirstMessage();
    if (code >= buildDateFirst && code <= buildDateLast) builddate.store(code);
    if (efisFilter && EFIS_connected.load() == 0 && isEfisCode(code)) code = 0;
    return code;
}
