#include "bridge/panel/serial_port.h"

#include <cstring>
#include <cwchar>
#include <mutex>

#include "bridge/panel/panel_link.h"

namespace {

// Open-time time-outs: a read waits at most 10 ms a byte plus 50 ms (50 ms between
// bytes); a write likewise, on every write the handle makes.
COMMTIMEOUTS openTimeouts() {
    return COMMTIMEOUTS{50, 10, 50, 10, 50};
}

// Read-time time-outs: the read returns at once with what has arrived.  The write fields
// keep the open-time bound: a device that stops taking bytes must not hold a writer (and
// the panel link lock with it) for as long as it stalls.
COMMTIMEOUTS readTimeouts() {
    return COMMTIMEOUTS{MAXDWORD, 0, 0, 10, 50};
}

} // namespace

HANDLE OpenPort(int idx) {
    wchar_t path[100];
    std::swprintf(path, 100, L"\\\\.\\COM%d", idx);
    HANDLE port =
        CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE) return nullptr;
    COMMTIMEOUTS timeouts = openTimeouts();
    if (!SetCommTimeouts(port, &timeouts) || !SetCommMask(port, EV_RXCHAR)) {
        CloseHandle(port);
        return nullptr;
    }
    return port;
}

void ClosePort(HANDLE com_port) {
    CloseHandle(com_port);
}

BOOL SetPortBoudRate(HANDLE com_port, int rate) {
    DCB dcb;
    std::memset(&dcb, 0, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(com_port, &dcb)) return FALSE;
    dcb.BaudRate = static_cast<DWORD>(rate);
    return SetCommState(com_port, &dcb);
}

int SendData(HANDLE com_port, const char* data1) {
    if (data1 == nullptr) return -1;
    const auto length = static_cast<DWORD>(std::strlen(data1));
    DWORD written = 0;
    if (!WriteFile(com_port, data1, length, &written, nullptr)) return -1;
    if (written < length) {
        // Timed out: the device has stopped taking bytes.  What it has not taken is dropped
        // with the rest of this text, so that it finds the newest commands, whole, once it
        // reads again rather than a backlog that ends in a fragment.
        PurgeComm(com_port, PURGE_TXABORT | PURGE_TXCLEAR);
        return -1;
    }
    return static_cast<int>(written);
}

int ReciveData(HANDLE com_port, char* data1, int len) {
    if (data1 == nullptr) return 0;
    COMMTIMEOUTS timeouts = readTimeouts();
    SetCommTimeouts(com_port, &timeouts);
    DWORD count = 0;
    const BOOL ok =
        ReadFile(com_port, data1, static_cast<DWORD>(len > 0 ? len : 0), &count, nullptr);
    if (!ok) count = 0;
    data1[count] = '\0';
    return ok && count > 0 ? 1 : 0;
}

void receiveData(char* recvstr) {
    std::lock_guard lock(panelLinkLock);
    ReciveData(p1, recvstr, 255);
}
