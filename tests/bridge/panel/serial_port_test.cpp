// The port layer against the panel emulator on a real pseudo-terminal.
#include "bridge/panel/serial_port.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/temp_ports.h"
#include "tools/panel_emulator/panel_emulator.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Exercises opening, reading, writing and closing on port 4, with the emulator at the far end able
// to stop reading or vanish. A write returns its byte count or -1, and a read returns 1 with
// zero-terminated text or 0 with an empty buffer. A port admits one holder at a time, so tests
// that open it also close it. The first read on a handle changes its read time-outs, which is why
// some tests make one before measuring.
class SerialPort : public ::testing::Test {
  protected:
    sky::test::TempPorts ports;
    sky::emu::PanelEmulator panel{ports.dir(), 4};
};

// Reads until `want` bytes have come or a second has passed.
std::string readSome(HANDLE port, std::size_t want) {
    std::string all;
    const auto end = Clock::now() + 1s;
    char buffer[256];
    while (all.size() < want && Clock::now() < end) {
        if (ReciveData(port, buffer, 255) == 1)
            all += buffer;
        else
            std::this_thread::sleep_for(2ms);
    }
    return all;
}

TEST_F(SerialPort, NumberWithoutPortGivesNullAtOnce) {
    const auto start = Clock::now();
    EXPECT_EQ(OpenPort(5), nullptr);
    EXPECT_EQ(OpenPort(256), nullptr);
    // A missing port must be reported without waiting or retrying.
    EXPECT_LT(Clock::now() - start, 100ms);
}

TEST_F(SerialPort, PortHeldOpenGivesNullUntilClosed) {
    HANDLE first = OpenPort(4);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(OpenPort(4), nullptr);
    ClosePort(first);
    HANDLE again = OpenPort(4);
    EXPECT_NE(again, nullptr);
    ClosePort(again);
}

TEST_F(SerialPort, ReadWithNothingWaitingReturnsEmptyAtOnce) {
    HANDLE port = OpenPort(4);
    ASSERT_NE(port, nullptr);
    char buffer[256];
    // Filled with x so that the empty string checked below can only come from a terminator the
    // read wrote itself.
    std::memset(buffer, 'x', sizeof buffer);
    const auto start = Clock::now();
    EXPECT_EQ(ReciveData(port, buffer, 255), 0);
    EXPECT_LT(Clock::now() - start, 20ms);
    EXPECT_STREQ(buffer, "");
    ClosePort(port);
}

TEST_F(SerialPort, ReadTakesAtMostLenBytesAndLeavesTheRest) {
    HANDLE port = OpenPort(4);
    ASSERT_NE(port, nullptr);
    std::string text;
    // The repeating alphabet exposes lost or repeated bytes: the second read must start at offset
    // 255, which is 'v', and bring the remaining 45.
    for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>('a' + i % 26));
    ASSERT_TRUE(panel.send(text));
    std::this_thread::sleep_for(200ms); // let the line deliver all of it

    char buffer[256];
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(ReciveData(port, buffer, 255), 1);
    // 255 characters and the terminator fill the 256-byte buffer exactly, hence the length of 255
    // passed to each read.
    EXPECT_EQ(std::strlen(buffer), 255u);
    EXPECT_EQ(std::string(buffer), text.substr(0, 255));
    ASSERT_EQ(ReciveData(port, buffer, 255), 1);
    EXPECT_EQ(std::string(buffer), text.substr(255));
    EXPECT_EQ(ReciveData(port, buffer, 255), 0);
    ClosePort(port);
}

TEST_F(SerialPort, FirstReadKeepsTheWriteBound) {
    HANDLE port = OpenPort(4);
    ASSERT_NE(port, nullptr);
    COMMTIMEOUTS t{};
    ASSERT_TRUE(GetCommTimeouts(port, &t));
    EXPECT_EQ(t.ReadIntervalTimeout, 50u);
    EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 10u);
    EXPECT_EQ(t.ReadTotalTimeoutConstant, 50u);
    EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 10u);
    EXPECT_EQ(t.WriteTotalTimeoutConstant, 50u);

    char buffer[256];
    ReciveData(port, buffer, 255);
    ASSERT_TRUE(GetCommTimeouts(port, &t));
    // MAXDWORD with two zeros makes a read return at once with whatever is waiting. The write
    // values must survive the change: five bytes may take 5 * 10 + 50 = 100 ms before the write
    // gives up.
    EXPECT_EQ(t.ReadIntervalTimeout, MAXDWORD);
    EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(t.ReadTotalTimeoutConstant, 0u);
    EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 10u);
    EXPECT_EQ(t.WriteTotalTimeoutConstant, 50u);
    ClosePort(port);
}

TEST_F(SerialPort, PanelThatStopsReadingCannotHoldAWriter) {
    HANDLE port = OpenPort(4);
    ASSERT_NE(port, nullptr);
    char buffer[256];
    ReciveData(port, buffer, 255); // the time-outs as in use
    panel.setReading(false);
    // The line takes what it can hold, then a write times out and fails.
    int sent = 0;
    int result = 0;
    // Runs until a write returns something other than its 5 bytes; the cap ends the loop if the
    // line never fills.
    for (; sent < 100000 && (result = SendData(port, "S250,")) == 5; ++sent) {
    }
    EXPECT_EQ(result, -1);
    EXPECT_GT(sent, 0);
    // Timed out, the pile the panel never took went with it (all but what the line itself
    // holds): the next commands go out at once and reach the panel once it reads again.
    EXPECT_EQ(SendData(port, "H180,"), 5);
    EXPECT_EQ(SendData(port, "C,"), 2);
    // Cleared while the panel is still not reading, so that the size check below counts only what
    // arrives after it resumes.
    panel.clearReceived();
    panel.setReading(true);
    const auto end = Clock::now() + 5s;
    while (!panel.received().ends_with("H180,C,") && Clock::now() < end)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(panel.received().ends_with("C,"));
    EXPECT_LT(panel.received().size(), 5000u);
    EXPECT_EQ(readSome(port, 8), "901;956;");
    ClosePort(port);
}

TEST_F(SerialPort, CheckIsTwoBytesAndTheAnswerComesBack) {
    HANDLE port = OpenPort(4);
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(SetPortBoudRate(port, 9600));
    // Zeroed first, so the 9600 below has to come from the port's real state.
    DCB dcb{};
    ASSERT_TRUE(GetCommState(port, &dcb));
    EXPECT_EQ(dcb.BaudRate, 9600u);

    EXPECT_EQ(SendData(port, "C,"), 2);
    ASSERT_TRUE(panel.waitForBytes(2, 2s));
    EXPECT_EQ(panel.received(), "C,");
    EXPECT_EQ(readSome(port, 8), "901;956;");
    ClosePort(port);
}

TEST_F(SerialPort, NullHandleFailsQuietly) {
    // Starts with old text, because a read on a null handle must still empty the buffer.
    char buffer[256] = "stale";
    EXPECT_EQ(SendData(nullptr, "C,"), -1);
    EXPECT_EQ(ReciveData(nullptr, buffer, 255), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(SetPortBoudRate(nullptr, 9600));
    ClosePort(nullptr);
}

TEST_F(SerialPort, UnpluggedDeviceFailsQuietlyWithoutHanging) {
    HANDLE port = OpenPort(4);
    ASSERT_NE(port, nullptr);
    char buffer[256];
    ReciveData(port, buffer, 255); // the time-outs as in use
    panel.unplug();

    const auto start = Clock::now();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(SendData(port, "S250,"), -1);
        EXPECT_EQ(ReciveData(port, buffer, 255), 0);
        EXPECT_STREQ(buffer, "");
    }
    // Forty calls share 500 ms. If each write waited out its 100 ms, the twenty writes alone would
    // take 2 seconds.
    EXPECT_LT(Clock::now() - start, 500ms);
    ClosePort(port);
    EXPECT_EQ(OpenPort(4), nullptr); // the device has gone

    panel.replug();
    // Plugging back in does not revive the old handle, which was closed above; the port has to be
    // opened again.
    HANDLE again = OpenPort(4);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(SendData(again, "C,"), 2);
    ASSERT_TRUE(panel.waitForBytes(2, 2s));
    ClosePort(again);
}

} // namespace
