// The serial-port calls over a real pseudo-terminal.
#include "platform/win_serial.h"

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include "tests/support/temp_ports.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A bare pseudo-terminal linked as COMn that nobody reads: the far end of a cable
// whose device has stopped taking bytes.
class DeafLine {
  public:
    DeafLine(const std::filesystem::path& folder, int com) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        std::filesystem::create_symlink(::ptsname(master_), folder / ("COM" + std::to_string(com)));
    }
    ~DeafLine() { ::close(master_); }
    void say(const std::string& text) {
        [[maybe_unused]] auto n = ::write(master_, text.data(), text.size());
    }

  private:
    int master_ = -1;
};

HANDLE open(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST(WinSerial, ComNamesResolveInThePortsFolder) {
    sky::test::TempPorts ports;
    DeafLine line(ports.dir(), 12);
    for (const wchar_t* name : {L"\\\\.\\COM12", L"COM12", L"com12"}) {
        HANDLE h = open(name);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(CloseHandle(h));
    }
    for (const wchar_t* name : {L"\\\\.\\COM012", L"COM0", L"LPT1", L"COM", L"", L"COM12x",
                                L"..\\COM12", L"\\\\.\\COM13"}) {
        EXPECT_EQ(open(name), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    }
}

TEST(WinSerial, EntryThatIsNotATerminalIsNoPort) {
    sky::test::TempPorts ports;
    std::ofstream(ports.dir() / "COM7") << "not a device";
    EXPECT_EQ(open(L"COM7"), INVALID_HANDLE_VALUE);
}

TEST(WinSerial, ClosedHandleStaysDead) {
    sky::test::TempPorts ports;
    DeafLine line(ports.dir(), 1);
    HANDLE h = open(L"COM1");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CloseHandle(h));
    HANDLE next = open(L"COM1");
    ASSERT_NE(next, INVALID_HANDLE_VALUE);
    EXPECT_NE(next, h);
    DWORD n = 0;
    char c = 'x';
    EXPECT_FALSE(WriteFile(h, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ReadFile(h, &c, 1, &n, nullptr));
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_TRUE(CloseHandle(next));
}

// The supervision worker closes the panel's port while the simulator worker, which used it
// last, keeps its handle: that handle then fails there, and the port is free for its next
// opener at once (what the worker remembers of its last port holds nothing open).
TEST(WinSerial, HandleClosedByAnotherThreadFailsWhereItWasUsedLast) {
    sky::test::TempPorts ports;
    DeafLine line(ports.dir(), 2);
    HANDLE h = open(L"COM2");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    COMMTIMEOUTS t{};
    ASSERT_TRUE(GetCommTimeouts(h, &t)); // this thread has now used it
    std::thread([h] { EXPECT_TRUE(CloseHandle(h)); }).join();
    EXPECT_FALSE(GetCommTimeouts(h, &t));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    HANDLE again = open(L"COM2");
    ASSERT_NE(again, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(GetCommTimeouts(again, &t));
    DWORD n = 0;
    char c = 'x';
    EXPECT_FALSE(WriteFile(h, &c, 1, &n, nullptr));
    EXPECT_TRUE(CloseHandle(again));
}

// Discovery closes the panel's port and opens it again while the simulator worker may still
// be waiting for bytes on it: the port is free at once all the same.
TEST(WinSerial, PortClosedUnderAWaitOpensAgainAtOnce) {
    sky::test::TempPorts ports;
    DeafLine line(ports.dir(), 5);
    HANDLE h = open(L"COM5");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    sky::PortDescriptor held = sky::portDescriptor(h);
    ASSERT_GE(held.fd, 0);
    pollfd waiter{held.fd, POLLIN, 0};
    std::thread wait([&waiter] { ::poll(&waiter, 1, 5000); });
    std::this_thread::sleep_for(100ms); // mostly inside its wait by now
    ASSERT_TRUE(CloseHandle(h));
    EXPECT_EQ(sky::portDescriptor(h).fd, -1);
    HANDLE again = open(L"COM5");
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    // Still held, the old descriptor is not given to the new opener (nor to any other file).
    EXPECT_NE(sky::portDescriptor(again).fd, held.fd);
    line.say("901;"); // ends the wait
    wait.join();
    EXPECT_TRUE(waiter.revents & POLLIN);
    if (again != INVALID_HANDLE_VALUE) CloseHandle(again);
}

TEST(WinSerial, PortOpensWithAnEmptyInputQueue) {
    sky::test::TempPorts ports;
    DeafLine line(ports.dir(), 4);
    line.say("950;sent before the open");
    HANDLE h = open(L"COM4");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    COMMTIMEOUTS t{50, 10, 50, 10, 50};
    ASSERT_TRUE(SetCommTimeouts(h, &t));
    line.say("901;");
    char buffer[64] = {};
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(h, buffer, 4, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "901;");
    CloseHandle(h);
}

TEST(WinSerial, WriteTimeoutBoundsAWriteNobodyTakes) {
    sky::test::TempPorts ports;
    DeafLine line(ports.dir(), 2);
    HANDLE h = open(L"COM2");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    COMMTIMEOUTS t{0, 0, 0, 0, 100};
    ASSERT_TRUE(SetCommTimeouts(h, &t));
    std::vector<char> big(1 << 20, 'x');
    DWORD written = 0;
    const auto start = Clock::now();
    WriteFile(h, big.data(), static_cast<DWORD>(big.size()), &written, nullptr);
    const auto took = Clock::now() - start;
    EXPECT_LT(written, big.size());
    EXPECT_GE(took, 90ms);
    EXPECT_LT(took, 1s);
    CloseHandle(h);
}

TEST(WinSerial, ReadTimeoutsEndAReadWithWhatCame) {
    sky::test::TempPorts ports;
    DeafLine line(ports.dir(), 3);
    HANDLE h = open(L"COM3");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    COMMTIMEOUTS t{50, 10, 50, 10, 50};
    ASSERT_TRUE(SetCommTimeouts(h, &t));
    char buffer[100];
    DWORD got = 99;

    // Nothing comes: the total time-out, 10 ms a byte plus 50 ms.
    auto start = Clock::now();
    EXPECT_TRUE(ReadFile(h, buffer, 10, &got, nullptr));
    EXPECT_EQ(got, 0u);
    EXPECT_GE(Clock::now() - start, 140ms);

    // Three bytes come: the gap after them ends the read long before the total.
    line.say("901");
    start = Clock::now();
    EXPECT_TRUE(ReadFile(h, buffer, 100, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "901");
    EXPECT_LT(Clock::now() - start, 500ms);
    CloseHandle(h);
}

TEST(WinSerial, PortsFolderDefaultsUnderHome) {
    const char* oldPorts = std::getenv("SKYBRIDGE_PORTS");
    const std::string savedPorts = oldPorts ? oldPorts : "";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";

    ::unsetenv("SKYBRIDGE_PORTS");
    ::setenv("HOME", "/home/pilot", 1);
    EXPECT_EQ(sky::portsFolder(), std::filesystem::path("/home/pilot/.skybridge/ports"));
    ::setenv("SKYBRIDGE_PORTS", "", 1);
    EXPECT_EQ(sky::portsFolder(), std::filesystem::path("/home/pilot/.skybridge/ports"));
    ::setenv("SKYBRIDGE_PORTS", "/run/ports", 1);
    EXPECT_EQ(sky::portsFolder(), std::filesystem::path("/run/ports"));
    ::unsetenv("SKYBRIDGE_PORTS");
    ::unsetenv("HOME");
    EXPECT_EQ(sky::portsFolder(), std::nullopt);

    if (oldPorts) ::setenv("SKYBRIDGE_PORTS", savedPorts.c_str(), 1);
    if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
}

} // namespace
