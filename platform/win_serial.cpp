#include "platform/win_serial.h"

#ifndef _WIN32

#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr DWORD kFileFlagOverlapped = 0x40000000u;

thread_local DWORD lastError = 0;

BOOL fail(DWORD error) {
    lastError = error;
    return FALSE;
}

// One open COM port.  The descriptor is closed when the last user lets go, so a
// call in flight on another thread never sees it reused.
struct Port {
    explicit Port(int fd) : fd(fd) {}
    ~Port() { ::close(fd); }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    COMMTIMEOUTS timeouts() const {
        std::lock_guard lock(mutex);
        return timeoutSet;
    }

    const int fd;
    mutable std::mutex mutex;
    COMMTIMEOUTS timeoutSet{};
    DWORD eventMask = 0;
    // Cleared by CloseHandle: a call that still holds the port (another thread's, or a
    // thread's remembered handle) then fails as for any closed handle.
    std::atomic<bool> open{true};
};

// Handles are numbers never given out twice, so a stale handle fails instead of
// reaching whatever port was opened after it.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Port>> ports;
    std::uintptr_t next = 0x1000;
};

Registry& registry() {
    static Registry r;
    return r;
}

// The handle each thread used last, so that the reads and writes of a running link take no
// lock and search no table.  The weak reference keeps no port open: once closed it is gone
// for good, and handles are never given out twice.
struct LastUsed {
    std::uintptr_t id = 0;
    std::weak_ptr<Port> port;
};
thread_local LastUsed lastUsed;

std::shared_ptr<Port> find(HANDLE handle) {
    const auto id = reinterpret_cast<std::uintptr_t>(handle);
    if (id == lastUsed.id) {
        auto port = lastUsed.port.lock();
        if (port && port->open.load(std::memory_order_acquire)) return port;
    }
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.ports.find(id);
    if (it == r.ports.end()) return nullptr;
    lastUsed = {id, it->second};
    return it->second;
}

// "\\.\COMn" or "COMn" with n from 1, written without leading zeros.
std::optional<std::string> comName(LPCWSTR fileName) {
    if (fileName == nullptr) return std::nullopt;
    std::string name;
    for (const wchar_t* p = fileName; *p != L'\0'; ++p) {
        if (*p < 0 || *p > 127) return std::nullopt;
        name.push_back(static_cast<char>(*p));
    }
    if (name.rfind("\\\\.\\", 0) == 0) name.erase(0, 4);
    if (name.size() < 4 || name.size() > 8) return std::nullopt;
    for (int i = 0; i < 3; ++i) name[i] = static_cast<char>(std::toupper(name[i]));
    if (name.compare(0, 3, "COM") != 0 || name[3] < '1' || name[3] > '9') return std::nullopt;
    for (std::size_t i = 4; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
    return name;
}

DWORD errorFromErrno(int e) {
    switch (e) {
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
    case ELOOP:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EBUSY:
        return ERROR_ACCESS_DENIED;
    case EIO:
        return ERROR_DEVICE_REMOVED;
    default:
        return ERROR_GEN_FAILURE;
    }
}

struct BaudRate {
    DWORD rate;
    speed_t speed;
};
constexpr std::array<BaudRate, 13> kBaudRates{{{110, B110},
                                               {300, B300},
                                               {600, B600},
                                               {1200, B1200},
                                               {2400, B2400},
                                               {4800, B4800},
                                               {9600, B9600},
                                               {19200, B19200},
                                               {38400, B38400},
                                               {57600, B57600},
                                               {115200, B115200},
                                               {230400, B230400},
                                               {460800, B460800}}};

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline` for poll(); -1 waits without end.
int pollTimeout(std::optional<Clock::time_point> deadline) {
    if (!deadline) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
    if (left.count() <= 0) return 0;
    return left.count() > 1000000 ? 1000000 : static_cast<int>(left.count());
}

// The deadline of a total time-out of `multiplier` per byte plus `constant`; none when
// both are 0 or the sum reaches MAXDWORD (which Windows treats as no bound in practice).
std::optional<Clock::time_point> totalDeadline(DWORD multiplier, DWORD constant, DWORD bytes) {
    const std::uint64_t ms = std::uint64_t{multiplier} * bytes + constant;
    if (ms == 0 || ms >= MAXDWORD) return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(ms);
}

// Waits for `events` on the port.  1: ready; 0: timed out; -1: the device has gone.
int waitFor(const Port& port, short events, int timeoutMs) {
    pollfd pfd{port.fd, events, 0};
    for (;;) {
        const int n = ::poll(&pfd, 1, timeoutMs);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) return 0;
        if (pfd.revents & events) return 1;
        return -1; // POLLHUP, POLLERR or POLLNVAL without data: the device is gone
    }
}

} // namespace

DWORD GetLastError() {
    return lastError;
}
void SetLastError(DWORD error) {
    lastError = error;
}

namespace sky {

std::optional<std::filesystem::path> portsFolder() {
    if (const char* ports = std::getenv("SKYBRIDGE_PORTS"); ports != nullptr && *ports != '\0')
        return std::filesystem::path(ports);
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::filesystem::path(home) / ".skybridge" / "ports";
    return std::nullopt;
}

PortDescriptor portDescriptor(HANDLE handle) {
    auto port = find(handle);
    if (!port) return {};
    const int fd = port->fd;
    return {fd, std::move(port)};
}

} // namespace sky

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/,
                   SECURITY_ATTRIBUTES* /*securityAttributes*/, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE /*templateFile*/) {
    if (creationDisposition != OPEN_EXISTING || (flagsAndAttributes & kFileFlagOverlapped) ||
        (desiredAccess & (GENERIC_READ | GENERIC_WRITE)) == 0) {
        fail(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const auto name = comName(fileName);
    const auto folder = sky::portsFolder();
    if (!name || !folder) {
        fail(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    int access = O_RDWR;
    if ((desiredAccess & GENERIC_WRITE) == 0) access = O_RDONLY;
    if ((desiredAccess & GENERIC_READ) == 0) access = O_WRONLY;
    const std::string path = (*folder / *name).string();
    const int fd = ::open(path.c_str(), access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail(errorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    auto port = std::make_shared<Port>(fd);
    if (!::isatty(fd)) {
        fail(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // A COM port has one user at a time.  Every opener takes this lock, which (unlike
    // TIOCEXCL) also holds against root.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        fail(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // A COM port carries bytes unchanged: no echo, no line editing, no translation.
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        fail(errorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        fail(errorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    // A port opens with an empty input queue, as a Windows serial driver gives it: what the
    // device sent before (a pseudo-terminal keeps it) would be taken for its first answer.
    ::tcflush(fd, TCIFLUSH);
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const std::uintptr_t id = r.next++;
    r.ports.emplace(id, std::move(port));
    return reinterpret_cast<HANDLE>(id);
}

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<Port> port;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.ports.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == r.ports.end()) return fail(ERROR_INVALID_HANDLE);
        port = std::move(it->second);
        r.ports.erase(it);
        port->open.store(false, std::memory_order_release);
    }
    // The port is free for its next opener at once, while a read in flight on another thread
    // or a wait's hold on the descriptor still keeps the file open.
    ::flock(port->fd, LOCK_UN);
    return TRUE;
}

BOOL GetCommState(HANDLE handle, DCB* dcb) {
    auto port = find(handle);
    if (!port) return fail(ERROR_INVALID_HANDLE);
    if (dcb == nullptr) return fail(ERROR_INVALID_PARAMETER);
    termios tio{};
    if (::tcgetattr(port->fd, &tio) != 0) return fail(errorFromErrno(errno));
    const speed_t speed = ::cfgetospeed(&tio);
    dcb->BaudRate = 0;
    for (const auto& b : kBaudRates)
        if (b.speed == speed) dcb->BaudRate = b.rate;
    dcb->DCBlength = sizeof(DCB);
    dcb->fBinary = 1;
    dcb->fParity = (tio.c_cflag & PARENB) ? 1 : 0;
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        dcb->ByteSize = 5;
        break;
    case CS6:
        dcb->ByteSize = 6;
        break;
    case CS7:
        dcb->ByteSize = 7;
        break;
    default:
        dcb->ByteSize = 8;
        break;
    }
    dcb->Parity =
        (tio.c_cflag & PARENB) ? ((tio.c_cflag & PARODD) ? ODDPARITY : EVENPARITY) : NOPARITY;
    dcb->StopBits = (tio.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
    return TRUE;
}

BOOL SetCommState(HANDLE handle, DCB* dcb) {
    auto port = find(handle);
    if (!port) return fail(ERROR_INVALID_HANDLE);
    if (dcb == nullptr || dcb->ByteSize < 5 || dcb->ByteSize > 8 || dcb->Parity > EVENPARITY ||
        (dcb->StopBits != ONESTOPBIT && dcb->StopBits != TWOSTOPBITS))
        return fail(ERROR_INVALID_PARAMETER);
    const BaudRate* baud = nullptr;
    for (const auto& b : kBaudRates)
        if (b.rate == dcb->BaudRate) baud = &b;
    if (baud == nullptr) return fail(ERROR_INVALID_PARAMETER);
    termios tio{};
    if (::tcgetattr(port->fd, &tio) != 0) return fail(errorFromErrno(errno));
    ::cfsetispeed(&tio, baud->speed);
    ::cfsetospeed(&tio, baud->speed);
    constexpr std::array<tcflag_t, 4> sizes{CS5, CS6, CS7, CS8};
    tio.c_cflag = (tio.c_cflag & ~CSIZE) | sizes[dcb->ByteSize - 5];
    tio.c_cflag &= ~(PARENB | PARODD | CSTOPB);
    if (dcb->Parity == ODDPARITY) tio.c_cflag |= PARENB | PARODD;
    if (dcb->Parity == EVENPARITY) tio.c_cflag |= PARENB;
    if (dcb->StopBits == TWOSTOPBITS) tio.c_cflag |= CSTOPB;
    if (::tcsetattr(port->fd, TCSANOW, &tio) != 0) return fail(errorFromErrno(errno));
    return TRUE;
}

BOOL GetCommTimeouts(HANDLE handle, COMMTIMEOUTS* timeouts) {
    auto port = find(handle);
    if (!port) return fail(ERROR_INVALID_HANDLE);
    if (timeouts == nullptr) return fail(ERROR_INVALID_PARAMETER);
    *timeouts = port->timeouts();
    return TRUE;
}

BOOL SetCommTimeouts(HANDLE handle, COMMTIMEOUTS* timeouts) {
    auto port = find(handle);
    if (!port) return fail(ERROR_INVALID_HANDLE);
    if (timeouts == nullptr) return fail(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(port->mutex);
    port->timeoutSet = *timeouts;
    return TRUE;
}

BOOL SetCommMask(HANDLE handle, DWORD eventMask) {
    auto port = find(handle);
    if (!port) return fail(ERROR_INVALID_HANDLE);
    std::lock_guard lock(port->mutex);
    port->eventMask = eventMask;
    return TRUE;
}

BOOL PurgeComm(HANDLE handle, DWORD flags) {
    auto port = find(handle);
    if (!port) return fail(ERROR_INVALID_HANDLE);
    if (flags & ~(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR))
        return fail(ERROR_INVALID_PARAMETER);
    const bool tx = (flags & PURGE_TXCLEAR) != 0;
    const bool rx = (flags & PURGE_RXCLEAR) != 0;
    if (!tx && !rx) return TRUE;
    if (::tcflush(port->fd, tx && rx ? TCIOFLUSH : (tx ? TCOFLUSH : TCIFLUSH)) != 0)
        return fail(errorFromErrno(errno));
    return TRUE;
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
              OVERLAPPED* overlapped) {
    if (bytesRead != nullptr) *bytesRead = 0;
    auto port = find(handle);
    if (!port) return fail(ERROR_INVALID_HANDLE);
    if (overlapped != nullptr || (buffer == nullptr && bytesToRead > 0))
        return fail(ERROR_INVALID_PARAMETER);
    const COMMTIMEOUTS t = port->timeouts();
    // Interval MAXDWORD with both totals 0: take what has arrived, do not wait.
    const bool immediate = t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 &&
                           t.ReadTotalTimeoutConstant == 0;
    const auto deadline = immediate ? std::optional<Clock::time_point>(Clock::now())
                                    : totalDeadline(t.ReadTotalTimeoutMultiplier,
                                                    t.ReadTotalTimeoutConstant, bytesToRead);
    const bool interval = !immediate && t.ReadIntervalTimeout != 0;
    auto* out = static_cast<char*>(buffer);
    DWORD got = 0;
    while (got < bytesToRead) {
        int timeoutMs = pollTimeout(deadline);
        if (interval && got > 0) {
            const int gap = t.ReadIntervalTimeout >= 1000000
                                ? 1000000
                                : static_cast<int>(t.ReadIntervalTimeout);
            if (timeoutMs < 0 || gap < timeoutMs) timeoutMs = gap;
        }
        const int ready = waitFor(*port, POLLIN, timeoutMs);
        if (ready < 0 && got > 0) break; // hand over what came before the device went
        if (ready < 0) {
            if (bytesRead != nullptr) *bytesRead = got;
            return fail(ERROR_DEVICE_REMOVED);
        }
        if (ready == 0) break; // a time-out ends the read with what has arrived
        const ssize_t n = ::read(port->fd, out + got, bytesToRead - got);
        if (n > 0) {
            got += static_cast<DWORD>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (got > 0) break;
        if (bytesRead != nullptr) *bytesRead = got;
        return fail(n == 0 ? ERROR_DEVICE_REMOVED : errorFromErrno(errno));
    }
    if (bytesRead != nullptr) *bytesRead = got;
    return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               OVERLAPPED* overlapped) {
    if (bytesWritten != nullptr) *bytesWritten = 0;
    auto port = find(handle);
    if (!port) return fail(ERROR_INVALID_HANDLE);
    if (overlapped != nullptr || (buffer == nullptr && bytesToWrite > 0))
        return fail(ERROR_INVALID_PARAMETER);
    const COMMTIMEOUTS t = port->timeouts();
    const auto deadline =
        totalDeadline(t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant, bytesToWrite);
    const auto* in = static_cast<const char*>(buffer);
    DWORD done = 0;
    while (done < bytesToWrite) {
        const ssize_t n = ::write(port->fd, in + done, bytesToWrite - done);
        if (n > 0) {
            done += static_cast<DWORD>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            if (bytesWritten != nullptr) *bytesWritten = done;
            return fail(errorFromErrno(errno));
        }
        const int ready = waitFor(*port, POLLOUT, pollTimeout(deadline));
        if (ready < 0) {
            if (bytesWritten != nullptr) *bytesWritten = done;
            return fail(ERROR_DEVICE_REMOVED);
        }
        if (ready == 0) break; // the write time-out ends the write with what went out
    }
    if (bytesWritten != nullptr) *bytesWritten = done;
    return TRUE;
}

#endif
