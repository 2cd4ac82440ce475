// The panel emulator as the bridge's port layer sees it.
#include "tools/panel_emulator/panel_emulator.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "bridge/panel/serial_port.h"
#include "tests/support/temp_ports.h"

namespace {

using namespace std::chrono_literals;
using sky::emu::Firmware;

// Drives the emulator from the bridge's end of the line: commands go out through SendData, and the
// tests look at the answers, the recorded commands and the display state. The members' order
// matters: the ports folder must exist before the panel is made in it, and SetUp() opens COM6, the
// number the panel was given. answer() is for commands that are replied to, send() for those that
// only leave a trace in the panel.
class Emulator : public ::testing::Test {
  protected:
    void SetUp() override {
        port = OpenPort(6);
        ASSERT_NE(port, nullptr);
    }
    void TearDown() override { ClosePort(port); }

    // What the panel answers to `command` within the second.
    std::string answer(const char* command) {
        SendData(port, command);
        std::string all;
        // Listens for the full 300 ms instead of stopping at the first bytes, so an answer in
        // pieces is gathered whole and a silent panel gives "".
        const auto end = std::chrono::steady_clock::now() + 300ms;
        char buffer[256];
        while (std::chrono::steady_clock::now() < end) {
            if (ReciveData(port, buffer, 255) == 1) all += buffer;
            std::this_thread::sleep_for(5ms);
        }
        return all;
    }

    // `count` is the total since the panel was made, not the number in `commands`: a test that
    // sent 17 and now sends 4 more passes 21.
    void send(const std::string& commands, std::size_t count) {
        SendData(port, commands.c_str());
        ASSERT_TRUE(panel.waitForCommands(count, 2s));
    }

    sky::test::TempPorts ports;
    sky::emu::PanelEmulator panel{ports.dir(), 6};
    HANDLE port = nullptr;
};

TEST_F(Emulator, AnswersAsTheChosenFirmware) {
    EXPECT_EQ(answer("C,"), "901;956;");
    EXPECT_EQ(answer("9,"), "20241117;");
    // Settings build on one another from here on: without the EFIS module the second report turns
    // from 956 to 957, while 901 stays.
    panel.setEfisModule(false);
    panel.setBuildDate("20230101");
    EXPECT_EQ(answer("C,"), "901;957;");
    EXPECT_EQ(answer("9,"), "20230101;");
    panel.setFirmware(Firmware::Newer, 955);
    EXPECT_EQ(answer("C,"), "955;");
    panel.setFirmware(Firmware::Other);
    EXPECT_EQ(answer("C,"), "805;");
    panel.setCheckReply(";901;");
    EXPECT_EQ(answer("C,"), ";901;");
    // Silence wins over the reply set just before.
    panel.setFirmware(Firmware::Silent);
    EXPECT_EQ(answer("C,"), "");
    EXPECT_EQ(answer("9,"), "");
}

TEST_F(Emulator, RecordsCommandsByTheirFormat) {
    send("S250,V-1500,P,%111011000011100011,Hx,", 5);
    const auto c = panel.commands();
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0], (sky::emu::Command{'S', "250", 250}));
    EXPECT_EQ(c[1], (sky::emu::Command{'V', "-1500", -1500}));
    // No argument, or one that is not a number like the "x" below, leaves the value empty while
    // the text is kept.
    EXPECT_EQ(c[2], (sky::emu::Command{'P', "", std::nullopt}));
    EXPECT_EQ(c[3].argument, "111011000011100011");
    EXPECT_EQ(c[4], (sky::emu::Command{'H', "x", std::nullopt}));
    EXPECT_EQ(panel.received(), "S250,V-1500,P,%111011000011100011,Hx,");
}

TEST_F(Emulator, KeepsTheDisplayStateTheCommandsImply) {
    std::vector<std::string> lines;
    // Guards `lines`, which the listener fills while the panel handles commands and the test reads
    // further down.
    std::mutex linesMutex;
    panel.setChangeListener([&](const std::string& line) {
        std::lock_guard lock(linesMutex);
        lines.push_back(line);
    });
    // The first character is the command even when it is a digit: "51" is command 5 with argument
    // 1, which sets efisFd.
    send("d,h,S250,H90,A35000,v,P,T,m,a,O,y,Q399,]-6000,_2992,51,%0,", 17);
    auto d = panel.display();
    EXPECT_EQ(d.speed, 250);
    EXPECT_EQ(d.speedDashes, 0); // a value replaces the dashes
    EXPECT_EQ(d.heading, 90);
    EXPECT_EQ(d.headingDashes, 0);
    EXPECT_EQ(d.altitude, 35000);
    EXPECT_EQ(d.vsDashes, 1);
    EXPECT_EQ(d.ap1, 1);
    EXPECT_EQ(d.athr, 1);
    EXPECT_EQ(d.headingDot, 1);
    EXPECT_EQ(d.altitudeDot, 1);
    EXPECT_EQ(d.headingEnabled, 1);
    EXPECT_EQ(d.altitudeEnabled, 0);
    EXPECT_EQ(d.speedMax, 399);
    EXPECT_EQ(d.vsMin, -6000);
    EXPECT_EQ(d.baroHg, 2992);
    EXPECT_EQ(d.efisFd, 1);
    EXPECT_EQ(d.label, "0");

    send("p,s,V-700,S1000,", 21); // a speed too long for its command changes nothing
    // display() gives the state at the time of the call, so it is fetched again after the second
    // batch.
    d = panel.display();
    EXPECT_EQ(d.ap1, 0);
    EXPECT_EQ(d.headingDot, 0);
    EXPECT_EQ(d.vs, -700);
    EXPECT_EQ(d.vsDashes, 0);
    EXPECT_EQ(d.speed, 250);

    std::lock_guard lock(linesMutex);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "heading window: 90"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "AP1 lamp: 0"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "label mask: 0"), lines.end());
    // The refused speed must not be announced to the listener either.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "speed window: 1000"), 0);
}

TEST_F(Emulator, ResetAllStartsTheDisplayOver) {
    send("S250,P,c,", 3);
    EXPECT_EQ(panel.display(), sky::emu::DisplayState{});
}

TEST_F(Emulator, SendsAnyTextIncludingFragmentsAndNoise) {
    ASSERT_TRUE(panel.send("13,2"));
    // The length is given because the text holds raw bytes: 6 here, and 4 + 6 = 10 for the two
    // sends together.
    ASSERT_TRUE(panel.send(std::string("50;\x01\xff;", 6)));
    std::string all;
    char buffer[256];
    const auto end = std::chrono::steady_clock::now() + 1s;
    while (all.size() < 10 && std::chrono::steady_clock::now() < end)
        if (ReciveData(port, buffer, 255) == 1) all += buffer;
    EXPECT_EQ(all, std::string("13,250;\x01\xff;", 10));
}

// A port opened before the unplugging is dead: SendData on it gives -1. After replug() the same
// number has to be opened anew, and SendData then returns the bytes written, 2 for "C,".
TEST_F(Emulator, ReplugMakesAFreshLineBehindTheSameEntry) {
    panel.unplug();
    EXPECT_FALSE(panel.plugged());
    EXPECT_FALSE(panel.send("901;"));
    EXPECT_EQ(SendData(port, "C,"), -1);
    panel.replug();
    EXPECT_TRUE(panel.plugged());
    HANDLE fresh = OpenPort(6);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(SendData(fresh, "C,"), 2);
    ASSERT_TRUE(panel.waitForCommands(1, 2s));
    ClosePort(fresh);
}

// Compares two states without a panel: only fields that differ give a line, and equal states give
// an empty list.
TEST(EmulatorChanges, DescribesEachChangedField) {
    sky::emu::DisplayState a, b;
    b.heading = 250;
    b.loc = 1;
    b.label = "0";
    EXPECT_EQ(sky::emu::describeChanges(a, b),
              (std::vector<std::string>{"heading window: 250", "LOC lamp: 1", "label mask: 0"}));
    EXPECT_TRUE(sky::emu::describeChanges(b, b).empty());
}

} // namespace
