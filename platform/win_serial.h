// The Windows serial-port calls the programs use, over POSIX termios.  On Windows
// the system headers are used instead and nothing here is compiled.
//
// COM port n is the entry "COMn" of the ports folder (portsFolder()): a symlink to a
// tty, such as a USB-serial device or a pseudo-terminal.  The folder is named by the
// environment variable SKYBRIDGE_PORTS, else it is $HOME/.skybridge/ports.
//
// Semantics kept from Windows: share mode 0 opens a port exclusively (an advisory
// lock that every opener takes); a port opens with an empty input queue (what the
// device sent before is dropped); reads and writes follow the handle's COMMTIMEOUTS
// (interval MAXDWORD with both read totals 0 returns at once with what has
// arrived); a device that has gone away makes reads and writes fail instead of
// blocking.  All calls are safe from any thread; a handle closed by one thread
// makes later calls on it fail.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

using BOOL = int;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using HANDLE = void*;
using LPCWSTR = const wchar_t*;
using LPDWORD = DWORD*;
using LPVOID = void*;
using LPCVOID = const void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
inline constexpr DWORD MAXDWORD = 0xffffffffu;
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD EV_RXCHAR = 0x0001;

inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_GEN_FAILURE = 31;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_SEM_TIMEOUT = 121;
inline constexpr DWORD ERROR_DEVICE_REMOVED = 1617;

inline constexpr DWORD PURGE_TXABORT = 0x0001;
inline constexpr DWORD PURGE_RXABORT = 0x0002;
inline constexpr DWORD PURGE_TXCLEAR = 0x0004;
inline constexpr DWORD PURGE_RXCLEAR = 0x0008;

inline constexpr BYTE NOPARITY = 0;
inline constexpr BYTE ODDPARITY = 1;
inline constexpr BYTE EVENPARITY = 2;
inline constexpr BYTE ONESTOPBIT = 0;
inline constexpr BYTE TWOSTOPBITS = 2;

// Line settings.  Only the fields the programs touch are carried: the baud rate,
// byte size, parity and stop bits.
struct DCB {
    DWORD DCBlength;
    DWORD BaudRate;
    DWORD fBinary : 1;
    DWORD fParity : 1;
    DWORD fReserved : 30;
    BYTE ByteSize;
    BYTE Parity;
    BYTE StopBits;
};

struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
};

struct SECURITY_ATTRIBUTES;
struct OVERLAPPED;

// Opens "\\.\COMn" (or "COMn").  Any other path, or flags asking for overlapped I/O,
// fail with ERROR_FILE_NOT_FOUND / ERROR_INVALID_PARAMETER.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   SECURITY_ATTRIBUTES* securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
BOOL CloseHandle(HANDLE handle);

BOOL GetCommState(HANDLE handle, DCB* dcb);
BOOL SetCommState(HANDLE handle, DCB* dcb);
BOOL GetCommTimeouts(HANDLE handle, COMMTIMEOUTS* timeouts);
BOOL SetCommTimeouts(HANDLE handle, COMMTIMEOUTS* timeouts);
BOOL SetCommMask(HANDLE handle, DWORD eventMask);
// Discards what is queued: PURGE_TXCLEAR what was written and the device has not taken yet,
// PURGE_RXCLEAR what arrived and was not read.  The abort flags are accepted (no call is
// ever pending on a handle here while another thread purges it).
BOOL PurgeComm(HANDLE handle, DWORD flags);

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
              OVERLAPPED* overlapped);
BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               OVERLAPPED* overlapped);

DWORD GetLastError();
void SetLastError(DWORD error);

namespace sky {

// The folder whose entries "COM1" ... "COM256" are the COM ports: SKYBRIDGE_PORTS when
// set and not empty, else $HOME/.skybridge/ports; nothing when neither can be formed.
// Read afresh on every call.
std::optional<std::filesystem::path> portsFolder();

// The descriptor that becomes readable when bytes arrive on the port (or the device goes),
// for a wait beside other sources (platform/wait.h); -1 for a handle that is not open.  While
// `keep` is held the descriptor stays the port's own, even if another thread closes the handle,
// so it can be registered with a wait without racing that close; holding it does not keep the
// port from its next opener.  On Windows the port's event (SetCommMask, WaitCommEvent) plays
// this part.
struct PortDescriptor {
    int fd = -1;
    std::shared_ptr<const void> keep;
};
PortDescriptor portDescriptor(HANDLE handle);

} // namespace sky

#endif
