// The uploader's scan, one-port probe, build-date probe and closing step, over emulated
// panels on pseudo-terminals.
#include "uploader/probes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bridge/panel/panel_link.h"
#include "bridge/panel/serial_port.h"
#include "tests/support/temp_ports.h"
#include "tests/uploader/probe_waits.h"
#include "tools/panel_emulator/panel_emulator.h"

namespace {

using sky::emu::Firmware;
using sky::emu::PanelEmulator;

// One emulated port: its number and what its panel answers to "C," (and to "9,").
struct Port {
    // Converts implicitly, so the tables can write a port as {3, Firmware::Other, 805}. What is
    // left out gives a current panel with code 0, its own answer to the check and build date
    // 20241117.
    Port(int com, Firmware firmware = Firmware::Current, int code = 0, std::string checkReply = "",
         std::string buildDate = "20241117")
        : com(com), firmware(firmware), code(code), checkReply(std::move(checkReply)),
          buildDate(std::move(buildDate)) {}
    int com;
    Firmware firmware;
    int code;
    std::string checkReply; // when not empty, the exact answer to "C,"
    // Handed to the panel even when empty, so an empty date is a case of its own, unlike an empty
    // checkReply.
    std::string buildDate;
};

// Holds what each probe test needs. Members are destroyed in reverse order: the waits, whose
// callback reads the panels, go first, and the panels go before the ports folder they were built
// on.
class Probes : public ::testing::Test {
  protected:
    void plug(const std::vector<Port>& list) {
        for (const auto& p : list) {
            auto& panel = panels.emplace_back(ports.dir(), p.com);
            panel.setFirmware(p.firmware, p.code);
            if (!p.checkReply.empty()) panel.setCheckReply(p.checkReply);
            panel.setBuildDate(p.buildDate);
        }
    }
    PanelEmulator& panel(int com) {
        for (auto& p : panels)
            if (p.com() == com) return p;
        throw std::out_of_range("no such panel");
    }
    // Every port of the test can be opened again: no probe left one open.
    void expectAllClosed() {
        for (auto& p : panels) {
            // A port refuses a second open while a handle to it is held, so a handle leaked by a
            // probe shows up here as null. Closing at once lets the check run again in the same
            // test.
            HANDLE h = OpenPort(p.com());
            EXPECT_NE(h, nullptr) << "COM" << p.com() << " was left open";
            if (h != nullptr) ClosePort(h);
        }
        // The shared handles must be null too, as a stale one would carry over into the next test.
        EXPECT_EQ(p1, nullptr);
        EXPECT_EQ(fwloader::p2, nullptr);
    }
    void TearDown() override { expectAllClosed(); }

    sky::test::TempPorts ports;
    // Adding to a deque's end leaves its elements where they are, so a reference to a panel stays
    // good while more are plugged.
    std::deque<PanelEmulator> panels;
    fwtest::ProbeWaits waits{[this] {
        // The total is taken anew at each call, so panels plugged after the fixture was built
        // count too.
        std::size_t n = 0;
        for (const auto& p : panels) n += p.handledBytes();
        return n;
    }};
};

struct ScanCase {
    const char* name;
    std::vector<Port> ports;
    // The panel's port, 700 plus the port of other firmware, or 0 when neither was found.
    int result;
    std::vector<int> untouched; // ports the scan must not open
};

class Scan : public Probes, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(Scan, ReturnsThePanelsPortOrTheOtherFirmwaresPortPlus700) {
    plug(GetParam().ports);
    EXPECT_EQ(fwloader::initSerial(), GetParam().result);
    for (int com : GetParam().untouched) EXPECT_EQ(panel(com).received(), "") << "COM" << com;
}

// The scan passes over other firmware and stops at the first panel: with 805 on COM3 and panels on
// COM7 and COM9 it gives 7 and leaves COM9 alone. With other firmware on COM3 and COM9 and no
// panel, the later port counts, 700 + 9 = 709.
INSTANTIATE_TEST_SUITE_P(
    Probes, Scan,
    ::testing::Values(
        ScanCase{"OtherThenPanel",
                 {{3, Firmware::Other, 805}, {7, Firmware::Current}, {9, Firmware::Current}},
                 7,
                 {9}},
        ScanCase{"TwoOtherFirmwaresTheLastWins",
                 {{3, Firmware::Other, 805}, {9, Firmware::Other, 802}},
                 709,
                 {}},
        ScanCase{"NewerFirmwareIsNothingHere", {{4, Firmware::Newer, 950}}, 0, {}},
        ScanCase{"SilentPorts", {{2, Firmware::Silent}, {5, Firmware::Silent}}, 0, {}},
        ScanCase{"OnlySemicolonsIsNoReply", {{6, Firmware::Current, 0, ";;;"}}, 0, {}},
        ScanCase{"PanelAfterNewerFirmware",
                 {{3, Firmware::Newer, 950}, {8, Firmware::Current, 0, ";901;"}},
                 8,
                 {}},
        ScanCase{"NoPorts", {}, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Probes, ScanThenCloseSerialSendsOnlyTheChecks) {
    plug({{7, Firmware::Current}});
    ASSERT_EQ(fwloader::initSerial(), 7);
    EXPECT_EQ(fwloader::closeSerial(), 0);
    // The heading command of the closing step would arrive after a later marker.
    HANDLE h = OpenPort(7);
    ASSERT_NE(h, nullptr);
    SendData(h, "g,");
    ClosePort(h);
    // Four bytes are "C," and "g,". Bytes keep their order, so anything closeSerial had sent would
    // stand between the two.
    ASSERT_TRUE(panel(7).waitForBytes(4, std::chrono::seconds(20)));
    EXPECT_EQ(panel(7).received(), "C,g,");
}

TEST_F(Probes, CloseSerialWithTheScanPortOpenSendsHeading888AndClosesIt) {
    plug({{4, Firmware::Current}});
    // p1 is set by hand here; closeSerial must send through it before closing it and setting it to
    // null.
    p1 = OpenPort(4);
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(fwloader::closeSerial(), 0);
    EXPECT_EQ(p1, nullptr);
    ASSERT_TRUE(panel(4).waitForBytes(5, std::chrono::seconds(20)));
    EXPECT_EQ(panel(4).received(), "H888,");
}

struct OneCase {
    const char* name;
    // Must be COM5, the number that the test body asks for.
    Port port;
    int checkserial;
    int checkbuilddate;
};

class OnePort : public Probes, public ::testing::WithParamInterface<OneCase> {};

TEST_P(OnePort, CheckserialAndCheckbuilddate) {
    plug({GetParam().port});
    EXPECT_EQ(fwloader::checkserial(5), GetParam().checkserial);
    expectAllClosed();
    // Drops what checkserial sent, so the comparison below sees the bytes of checkbuilddate alone.
    panel(5).clearReceived();
    EXPECT_EQ(fwloader::checkbuilddate(5), GetParam().checkbuilddate);
    // One write of four bytes, nothing else.
    EXPECT_EQ(panel(5).received(), "C,9,");
}

// Two pairs mark the upper edges: 810 is still other firmware and 811 is nothing, and 30000000 is
// still a date while 30000001 gives 0. In EarlyDateThenSupported the answer to "C," is 20221231,
// which checkserial takes for nothing and checkbuilddate passes over in favour of 20241117.
INSTANTIATE_TEST_SUITE_P(
    Probes, OnePort,
    ::testing::Values(
        OneCase{"Panel", {5, Firmware::Current}, 1, 20241117},
        OneCase{"OtherFirmware810", {5, Firmware::Other, 810, "", ""}, 2, 0},
        OneCase{"Code811IsNothing", {5, Firmware::Other, 811, "", ""}, 0, 0},
        OneCase{"Silent", {5, Firmware::Silent}, 0, 0},
        OneCase{"OnlySemicolons", {5, Firmware::Current, 0, ";", ";;"}, 0, 0},
        OneCase{"NoDateAfter957", {5, Firmware::Current, 0, "901;957;", ""}, 1, 0},
        OneCase{"EarlyDateThenSupported",
                {5, Firmware::Current, 0, "20221231;", "20241117"},
                0,
                20241117},
        OneCase{"LatestDateHandled", {5, Firmware::Current, 0, "", "30000000"}, 1, 30000000},
        OneCase{"PastTheLatestDate", {5, Firmware::Current, 0, "", "30000001"}, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Probes, AbsentPortIsZeroForEveryProbe) {
    EXPECT_EQ(fwloader::checkserial(12), 0);
    EXPECT_EQ(fwloader::checkbuilddate(12), 0);
}

TEST_F(Probes, PortHeldByAnotherProgramIsZero) {
    plug({{5, Firmware::Current}});
    // A handle held by the test plays the other program. It must be closed before the end, since
    // TearDown opens the port again.
    HANDLE other = OpenPort(5);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(fwloader::checkserial(5), 0);
    EXPECT_EQ(fwloader::checkbuilddate(5), 0);
    ClosePort(other);
}

// The roaming log is used only where both its folder and the file were put there.
struct LogCase {
    const char* name;
    bool folder;
    bool file;
    bool roaming;
};

class LogPathChoice : public ::testing::TestWithParam<LogCase> {};

TEST_P(LogPathChoice, RoamingOnlyWithFolderAndFile) {
    sky::test::TempPorts scratch; // a private folder
    const auto roaming = scratch.dir() / "appdata";
    const auto folder = roaming / "Velmora_Firmware_Uploader" / "20241117";
    if (GetParam().folder) std::filesystem::create_directories(folder);
    // ofstream makes no folders, so a case with the file needs the folder as well.
    if (GetParam().file) std::ofstream(folder / "Velmora_Firmware_Update_log.txt") << "old\n";
    const char* before = std::getenv("APPDATA");
    // Copied, because setenv may overwrite the text that getenv pointed to.
    const std::optional<std::string> previous =
        before != nullptr ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("APPDATA", roaming.c_str(), 1);
    fwloader::initPaths(scratch.dir() / "start");
    fwloader::chooseLogPath();
    if (previous)
        ::setenv("APPDATA", previous->c_str(), 1);
    else
        ::unsetenv("APPDATA");
    const auto expected = GetParam().roaming
                              ? folder / "Velmora_Firmware_Update_log.txt"
                              : scratch.dir() / "start" / "Velmora_Firmware_Update_log.txt";
    EXPECT_EQ(fwloader::logpath, expected.string());
    EXPECT_EQ(fwloader::firmwarepath,
              (scratch.dir() / "start" / "firmware" / "Dorvik_20241117.ino.hex").string());
    // Nothing is created.
    EXPECT_EQ(std::filesystem::exists(folder), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(Probes, LogPathChoice,
                         ::testing::Values(LogCase{"NoFolder", false, false, false},
                                           LogCase{"FolderWithoutLog", true, false, false},
                                           LogCase{"FolderAndLog", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
