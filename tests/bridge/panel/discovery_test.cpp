// Panel discovery over panel emulators on real pseudo-terminals.
#include "bridge/panel/discovery.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/panel/panel_link.h"
#include "bridge/panel/serial_port.h"
#include "platform/clock.h"
#include "tests/support/temp_ports.h"
#include "tools/panel_emulator/panel_emulator.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Told apart by the pointer and not by its text, so it cannot be mixed up with a reply, not even
// an empty one.
constexpr const char* kSilent = nullptr;

struct Port {
    int com;
    const char* reply; // the answer to "C,", or kSilent
};

// Discovery leaves its result in the globals p1 and init_efis, so each test starts with both
// reset. Members are destroyed in reverse order: the sleep hook before the counter it uses, and
// the panels before the folder that holds their ports.
class Discovery : public ::testing::Test {
  protected:
    void SetUp() override {
        p1 = nullptr;
        init_efis = 0;
    }
    void TearDown() override {
        // Runs while the emulators still exist, so the link is closed before its other end goes
        // away.
        if (p1 != nullptr) ClosePort(p1);
        p1 = nullptr;
    }

    // Adds to the panels already there. panel(i) counts in the order plugged, not by COM number:
    // after {3, ...}, {5, ...} panel(1) is the one on COM5.
    void plug(const std::vector<Port>& list) {
        for (const auto& port : list) {
            auto panel = std::make_unique<sky::emu::PanelEmulator>(ports.dir(), port.com);
            if (port.reply == kSilent)
                panel->setFirmware(sky::emu::Firmware::Silent);
            else
                panel->setCheckReply(port.reply);
            panels.push_back(std::move(panel));
        }
    }

    sky::emu::PanelEmulator& panel(std::size_t i) { return *panels.at(i); }

    sky::test::TempPorts ports;
    std::vector<std::unique_ptr<sky::emu::PanelEmulator>> panels;
    // Probe waits shortened fourfold (room for a loaded machine), and counted.
    std::atomic<int> waits{0};
    // Counting the waits lets tests check how many ports were probed without measuring time.
    sky::ScopedSleep fast{[this](int ms) {
        ++waits;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms / 4));
    }};
};

TEST_F(Discovery, NoPortsAtAllGivesZeroAtOnce) {
    // Not the value SetUp gives, so the last check shows that a search without a result leaves it
    // alone.
    init_efis = 1;
    const auto start = Clock::now();
    EXPECT_EQ(initSerial(), 0);
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(p1, nullptr);
    EXPECT_EQ(init_efis, 1);
}

TEST_F(Discovery, SilentPortIsProbedAndClosedAndThePanelKept) {
    plug({{3, kSilent}, {5, "901;956;"}});
    EXPECT_EQ(initSerial(), 5);
    EXPECT_EQ(init_efis, 1);
    EXPECT_EQ(return_efis(), 1);
    EXPECT_EQ(waits, 4); // two waits on each port that opened

    EXPECT_EQ(panel(0).received(), "C,");
    // Opening works only on a port nobody holds, as the check on COM5 below shows, so this proves
    // that the search closed COM3.
    HANDLE com3 = OpenPort(3); // released again
    EXPECT_NE(com3, nullptr);
    ClosePort(com3);

    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(OpenPort(5), nullptr); // held as the panel's link
    // Drops the "C," of the probe, so that only what the button sends is compared.
    panel(1).clearReceived();
    sendAP1On();
    // The bytes arrive on the other end some time after the call, so the test has to wait for both
    // of them.
    ASSERT_TRUE(panel(1).waitForBytes(2, 2s));
    EXPECT_EQ(panel(1).received(), "P,");
}

TEST_F(Discovery, PortHeldByAnotherProgramCostsNoWait) {
    plug({{3, "901;956;"}, {5, "901;957;"}});
    // The port is taken before the search, which then cannot open it: the two waits counted are
    // those of COM5, and the panel on COM3 is sent nothing.
    HANDLE held = OpenPort(3);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(initSerial(), 5);
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(panel(0).received(), "");
    ClosePort(held);
}

struct Case {
    const char* what;
    std::vector<Port> ports;
    int efisBefore;
    // The COM number of the panel, 0 for nothing found, or 600 or 700 for other firmware.
    int result;
    int efisAfter;
};

// A panel wins over everything and ends the search; without one, newer firmware (600) wins over
// other firmware (700) on any port. init_efis changes only when a panel gives 956 (to 1) or 957
// (to 0).
TEST_F(Discovery, ResultCodes) {
    // Empty fields and reports at the front are skipped, then the first remaining code decides.
    // "951;901;956;" skips 951, finds the panel at 901 and sets init_efis to 1. "958;901;956;"
    // gives 600 because 958 is not a report and so is not skipped. If nothing but reports came,
    // they count as newer firmware.
    const Case cases[] = {
        {"newer firmware before the panel", {{3, "950;"}, {7, "901;957;"}}, 1, 7, 0},
        {"newer and other firmware", {{3, "950;"}, {4, "805;"}}, 1, 600, 1},
        {"newer wins whatever the order", {{2, "805;"}, {6, "999;"}}, 0, 600, 0},
        {"other firmware only", {{4, "805;"}}, 0, 700, 0},
        {"other firmware range ends", {{4, "801;"}, {5, "810;"}}, 0, 700, 0},
        {"neither 900 nor 811", {{3, "900;"}, {4, "811;"}}, 0, 0, 0},
        {"panel without a second code", {{2, "901;"}}, 1, 2, 1},
        {"panel without a second code, absent before", {{2, "901;"}}, 0, 2, 0},
        {"panel with an unknown second code", {{2, "901;950;"}}, 1, 2, 1},
        {"reply that begins with ;", {{2, ";;901;956;"}}, 0, 2, 1},
        {"first panel ends the search", {{2, "901;956;"}, {3, "901;957;"}}, 0, 2, 1},
        {"separators only", {{2, ";;;"}}, 0, 0, 0},
        {"noise", {{2, "\x01garbage"}, {3, "901;957;"}}, 1, 3, 0},
        // A knob moved while the port is probed: its report comes before the answer.
        {"a report in front of the answer", {{3, "951;901;956;"}}, 0, 3, 1},
        {"every kind of report in front", {{3, "950;957;962;971;982;901;957;"}}, 1, 3, 0},
        {"a report alone is newer firmware", {{3, "955;"}}, 0, 600, 0},
        {"reports alone are newer firmware", {{3, "951;960;"}}, 0, 600, 0},
        {"a report in front of newer firmware", {{3, "952;990;"}}, 0, 600, 0},
        {"a report in front of other firmware", {{3, "965;805;"}}, 0, 700, 0},
        {"no report, a code of the band", {{3, "958;901;956;"}}, 0, 600, 0},
        {"the refresh request in front", {{3, "999;901;956;"}}, 0, 3, 1},
        {"a report and the refresh request alone", {{3, "999;950;"}}, 0, 600, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Unplugs the last row's panels and closes its link; a panel left over could answer in
        // this row's place.
        panels.clear();
        if (p1 != nullptr) ClosePort(p1);
        p1 = nullptr;
        init_efis = c.efisBefore;
        plug(c.ports);
        EXPECT_EQ(initSerial(), c.result);
        EXPECT_EQ(init_efis, c.efisAfter);
        // A link is left open exactly when the result is a port number.
        EXPECT_EQ(p1 == nullptr, c.result == 0 || c.result >= 600);
    }
}

TEST_F(Discovery, BytesThePanelSentBeforeTheOpenAreNotTakenForItsAnswer) {
    // A stale report, noise, half a message and NULs wait on the line before the probe.
    const std::string queued[] = {"950;", std::string("x\0y;17,", 7), "955;960;99999",
                                  std::string(3000, '7')};
    for (const auto& bytes : queued) {
        panels.clear();
        if (p1 != nullptr) ClosePort(p1);
        p1 = nullptr;
        plug({{3, "901;956;"}});
        // Sent before the search opens the port, so the bytes are already waiting when the probe
        // begins.
        ASSERT_TRUE(panel(0).send(bytes));
        EXPECT_EQ(initSerial(), 3) << bytes.substr(0, 20);
        EXPECT_EQ(init_efis, 1);
    }
}

// Outside the test so that lambdas without captures can reach it; atomic because one thread sets
// it while the search reads it.
std::atomic<bool> ending{false};

TEST_F(Discovery, ProgramEndingStopsTheSearchDuringAProbe) {
    plug({{3, kSilent}, {5, "901;956;"}});
    ending = false;
    setDiscoveryStop([] { return ending.load(); });
    std::thread end([] {
        // Short enough to fall within the probe of COM3, whose waits take about half a second even
        // when shortened.
        std::this_thread::sleep_for(50ms);
        ending = true;
    });
    EXPECT_EQ(initSerial(), 0);
    end.join();
    // The stop function outlasts the test and would still answer true, ending the searches of
    // later tests.
    setDiscoveryStop(nullptr);
    EXPECT_EQ(p1, nullptr);
    EXPECT_EQ(panel(1).received(), ""); // the search ended on COM3
    HANDLE again = OpenPort(3);         // and let go of it
    EXPECT_NE(again, nullptr);
    ClosePort(again);
}

TEST_F(Discovery, FirstPanelLeavesLaterPortsUntouched) {
    plug({{2, "901;956;"}, {3, "901;957;"}});
    EXPECT_EQ(initSerial(), 2);
    EXPECT_EQ(panel(1).received(), "");
}

// The program's own timing: two opened ports cost about two seconds each.
TEST(DiscoverySlow, RealWaitsCostTwoSecondsPerOpenedPort) {
    // Not built on the Discovery fixture, whose shortened waits would defeat the measurement.
    sky::test::TempPorts ports;
    sky::emu::PanelEmulator silent(ports.dir(), 1);
    silent.setFirmware(sky::emu::Firmware::Silent);
    sky::emu::PanelEmulator panel(ports.dir(), 2);
    p1 = nullptr;
    const auto start = Clock::now();
    EXPECT_EQ(initSerial(), 2);
    const auto took = Clock::now() - start;
    // Two opened ports at two seconds each make the lower bound; the upper one leaves two seconds
    // for a slow machine.
    EXPECT_GE(took, 4000ms);
    EXPECT_LT(took, 6000ms);
    closeSerial();
}

} // namespace
