/*
 * Turns each panel command into a short text ending in a comma and writes it to the one shared
 * port handle. Fixed commands go straight to sendText; numeric ones first pass sendValue, which
 * formats them and drops those too long for their command. Formatting needs no lock, as sendText
 * takes it just for the write. closeSerial sends a last command before it closes and clears the
 * handle.
 */
#include "bridge/panel/panel_link.h"

#include <cstdio>
#include <cstring>

#include "bridge/panel/serial_port.h"

HANDLE p1 = nullptr;
std::recursive_mutex panelLinkLock;
// Starts equal to Indata's remembered count of 0, so the first link found makes the two differ and
// empties the input buffer.
std::atomic<std::uint32_t> panelLinksOpened{0};

std::atomic<std::int32_t> hardwarecheckfail{0};
std::atomic<std::int32_t> connectedPort{0};
std::atomic<std::int32_t> hardwareconnected{0};
std::atomic<std::int32_t> EFIS_connected{0};
// takeMessage stores only codes from 20230000 to 30000000 here, so a reported date can't be
// mistaken for the states 0 and 1.
std::atomic<std::int32_t> builddate{0};

namespace {

void sendText(const char* text) {
    // Covers both the read of p1 and the write, so closeSerial can't close the handle in between.
    // initSerial keeps this lock while it probes, so a sender on another thread waits until the
    // search ends.
    std::lock_guard lock(panelLinkLock);
    SendData(p1, text);
}

// `longest` is the longest text the command may have on the wire.
void sendValue(char command, std::size_t longest, int value) {
    // Fits every int: command, 11 characters of -2147483648, comma and terminating zero make 14.
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%c%ld,", command, static_cast<long>(value));
    // n leaves out the terminating zero. With a limit of 5, 999 makes five characters and goes
    // out; 1000 makes six and is dropped whole, not cut.
    if (n < 0 || static_cast<std::size_t>(n) > longest) return;
    sendText(text);
}

} // namespace

void sendCheckHardware() {
    sendText("C,");
}
void sendbuilddate() {
    sendText("9,");
}
void sendALTINCDETECT() {
    sendText("6,");
}
void sendMSFSdef() {
    sendText("8,");
}
void sendMSFSdefn() {
    sendText("7,");
}
void sendaltround() {
    sendText("&,");
}
void sendaltroundn() {
    sendText("^,");
}
void sendALLon() {
    sendText("N,");
}
void sendLCDOff() {
    sendText("g,");
}
void resetall_FCU() {
    sendText("c,");
}
void sendAP1On() {
    sendText("P,");
}
void sendAP1Off() {
    sendText("p,");
}
void sendAP2On() {
    sendText("U,");
}
void sendAP2Off() {
    sendText("u,");
}
void sendATOn() {
    sendText("T,");
}
void sendATOff() {
    sendText("t,");
}
void sendLocOn() {
    sendText("L,");
}
void sendLocOff() {
    sendText("l,");
}
void sendExpdOn() {
    sendText("E,");
}
void sendExpdOff() {
    sendText("e,");
}
void sendApprOn() {
    sendText("R,");
}
void sendApprOff() {
    sendText("r,");
}
void sendHeadingDashed() {
    sendText("h,");
}
void sendHeadingManaged() {
    sendText("m,");
}
void sendHeadingSelected() {
    sendText("s,");
}
void sendSpeedDashed() {
    sendText("d,");
}
void sendSpeedManaged() {
    sendText("z,");
}
void sendSpeedSelected() {
    sendText("x,");
}
void sendMachDashed() {
    sendText("D,");
}
void sendAltManaged() {
    sendText("a,");
}
void sendAltSelected() {
    sendText("q,");
}
void sendVSDashed() {
    sendText("v,");
}
void sendFPADashed() {
    sendText("f,");
}
void sendheadingenable() {
    sendText("O,");
}
void sendheadingdisable() {
    sendText("o,");
}
void sendspeedenable() {
    sendText("I,");
}
void sendspeeddisable() {
    sendText("i,");
}
void sendaltenable() {
    sendText("Y,");
}
void sendaltdisable() {
    sendText("y,");
}
void sendvsenable() {
    sendText("W,");
}
void sendvsdisable() {
    sendText("w,");
}

void sendHeading(int value) {
    sendValue('H', 5, value == 360 ? 0 : value);
}
void sendSpeed(int value) {
    sendValue('S', 5, value);
}
void sendMach(int value) {
    sendValue('M', 5, value);
}
void sendAlt(int value) {
    // The length limit alone wouldn't stop a negative: "A-100," is six characters against a limit
    // of 7.
    if (value >= 0) sendValue('A', 7, value);
}
void sendVS(int value) {
    sendValue('V', 8, value);
}
void sendFPA(int value) {
    sendValue('F', 8, value);
}
void sendaltinc(int value) {
    sendValue('B', 6, value);
}

void sendEFISFDOn(int value) {
    // A limit of 3 leaves one character for the value: 0 to 9 pass, 10 or -1 sends nothing.
    sendValue('5', 3, value);
}
void sendEFISLSOn(int value) {
    sendValue('4', 3, value);
}
void sendEFISCSTROn(int value) {
    sendValue('3', 3, value);
}
void sendEFISWPTOn(int value) {
    sendValue('2', 3, value);
}
void sendEFISVORDOn(int value) {
    sendValue('1', 3, value);
}
void sendEFISNDBOn(int value) {
    sendValue('0', 3, value);
}
void sendEFISARPTOn(int value) {
    sendValue('!', 3, value);
}
void sendBAROMODE(int value) {
    sendValue('@', 3, value);
}
void sendBARO_HG(int value) {
    sendValue('_', 6, value);
}
void sendBARO_hPa(int value) {
    sendValue('#', 6, value);
}
void sendBARO_enable(int value) {
    sendValue('{', 3, value);
}

void sendspeedlimit(int value) {
    sendValue('Q', 5, value);
}
void sendspeedlimitm(int value) {
    sendValue('K', 5, value);
}
void sendmachlimit(int value) {
    // The minus is the command character, not a sign: 82 goes out as "-82,".
    sendValue('-', 5, value);
}
void sendmachlimitm(int value) {
    sendValue('+', 5, value);
}
void sendaltlimit(int value) {
    sendValue('n', 7, value);
}
void sendaltlimitm(int value) {
    sendValue('b', 7, value);
}
void sendvslimit(int value) {
    sendValue('[', 8, value);
}
void sendvslimitm(int value) {
    sendValue(']', 8, value);
}
void sendfpalimit(int value) {
    sendValue('Z', 8, value);
}
void sendfpalimitm(int value) {
    sendValue('X', 8, value);
}
void sendBARO_maxhg(int value) {
    sendValue('(', 6, value);
}
void sendBARO_minhg(int value) {
    sendValue('}', 6, value);
}
void sendBARO_maxhpa(int value) {
    sendValue('=', 6, value);
}
void sendBARO_minhpa(int value) {
    sendValue('$', 6, value);
}

void labelsetting(const char* e, const char* b, const char* c, const char* d) {
    constexpr std::size_t kLongest = 20; // "%", 18 characters of mask, ","
    const char* parts[] = {e, b, c, d};
    std::size_t length = 2;
    for (const char*& part : parts) {
        if (part == nullptr) part = "";
        length += std::strlen(part);
    }
    // Checked before formatting, because snprintf would cut a longer mask and lose its closing
    // comma.
    if (length > kLongest) return;
    char text[kLongest + 1];
    std::snprintf(text, sizeof text, "%%%s%s%s%s,", parts[0], parts[1], parts[2], parts[3]);
    sendText(text);
}

int closeSerial() {
    std::lock_guard lock(panelLinkLock);
    // Must precede the close, as it needs the open handle; the lock stays held until p1 is null,
    // so no sender picks up a closed one.
    SendData(p1, "<,");
    ClosePort(p1);
    p1 = nullptr;
    return 0;
}
