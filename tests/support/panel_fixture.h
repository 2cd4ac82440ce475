// A panel emulator on a pseudo-terminal, opened as the bridge's panel port, with the
// display engine's state back at its start values and the simulator's clock under the
// test's control.  A pass runs what the simulator worker runs for the display: read the
// port, split off one message, the sender (the FCU sender unless the test names the
// blank-window one); it returns the commands that reached the panel.
#pragma once

#include "bridge/display/blank_sender.h"
#include "bridge/display/display_records.h"
#include "bridge/display/display_sender.h"
#include "bridge/display/send_state.h"
#include "bridge/options/options.h"
#include "bridge/panel/panel_input.h"
#include "bridge/panel/panel_link.h"
#include "bridge/panel/serial_port.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/session.h"
#include "bridge/sim/sim_clock.h"
#include "tests/support/temp_ports.h"
#include "tools/panel_emulator/panel_emulator.h"
#include "tools/simulator/standin.h"
#include "tools/simulator/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace display_test {

using Commands = std::vector<std::string>;

// An aircraft in cruise: 250 kt, heading 180, 5000 ft, +1200 ft/min (FPA 2.5 degrees),
// HDG managed dot, AP1 and A/THR on, 100-ft steps; baro 29.92 inHg, FD on.
inline void loadCruise() {
    output = {250, 78, 180, 5000, 1200, 2500, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 100, 0};
    output_EFIS = {2992, 1013, 0, 1, 0, 0, 0, 0, 0, 0, 0};
}

class PanelFixture : public ::testing::Test {
  protected:
    static constexpr int com = 4;

    void SetUp() override {
        panel_ = std::make_unique<sky::emu::PanelEmulator>(ports_.dir(), com);
        {
            std::scoped_lock lock(panelLinkLock);
            p1 = OpenPort(com);
        }
        ASSERT_NE(p1, nullptr);
        SetPortBoudRate(p1, 9600);
        restoreStartState();
    }

    void TearDown() override {
        restoreStartState(); // later tests of the program see the engine as at start
        closeSerial();
        panel_.reset();
    }

    // The state of a freshly started bridge, with the simulator's clock at `tenths_`.
    void restoreStartState() {
        output = {};
        output_EFIS = {};
        blankLCDoutput = {};
        old_output = outputSentinels;
        old_output_EFIS = efisSentinels;
        old_blankLCDoutput = blankSentinels;
        openSendGates();
        alt_sent_init = 0;
        compare_deltat = 5.0f;
        compare_deltat_333 = 5.0f;
        configreset = 0;
        deltatime_pause = 0;
        sendaltdetect = 0;
        FSL_wait = 0;
        fenix_update_status = 0;
        fenix_brute_init_status = 0;
        recvstr[0] = '\0';
        inDataBuffer[0] = '\0';
        LLH = 777;
        NEW_FIRMWARE = 0;
        SPD_value = HDG_value = ALT_value = VS_value = baro_value = 0;
        SPD_value_dash = HDG_value_dash = VS_value_dash = BARO_value_dash = 0;
        hooks = {};
        efis_c_status = 0;
        EFIS_connected = 1;
        LHY1 = 1.0f;
        setSimTime();
        deltatime_onedec = display::_time = tenths_ % 100;
    }

    // One pass without panel input, `advance` tenths of simulator time after the last.
    Commands pass(int advance = 1) { return runPass(advance, ""); }

    // One pass whose port read brings `message` from the panel.
    Commands input(const std::string& message, int advance = 0) {
        return runPass(advance, message);
    }

    // Passes without input, one tenth apart, until the clock has advanced `tenths`; returns
    // every command with the number of tenths after which it came.
    std::vector<std::pair<int, std::string>> idle(int tenths) {
        std::vector<std::pair<int, std::string>> sent;
        for (int t = 1; t <= tenths; ++t)
            for (auto& c : pass()) sent.emplace_back(t, c);
        return sent;
    }

    // Sends the records' content in full and lets every held value follow.
    void settle() {
        pass(0);
        pass(0);
        ASSERT_EQ(pass(0), Commands{});
    }

    void setSimTime() { delta_time = static_cast<float>((tenths_ + 0.5) / 10.0); }

    sky::emu::PanelEmulator& panel() { return *panel_; }
    int tenths_ = 1000; // simulator time, tenths of a second
    // What the active profile's row adds to each sender pass (none at start).
    SenderHooks hooks{};
    // The sender a pass runs (the FCU sender unless the test names another).
    void (*sender_)(const SenderHooks&) = sendvalue;

  private:
    Commands runPass(int advance, const std::string& message) {
        tenths_ += advance;
        setSimTime();
        if (message.empty()) {
            Indata();
        } else {
            EXPECT_TRUE(panel_->send(message));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            do Indata();
            while (recvstr[0] == '\0' && std::chrono::steady_clock::now() < deadline);
        }
        process();
        if (split != nullptr) dropFirstMessage(); // as the profile frame does
        sender_(hooks);
        return drain();
    }

    // The commands since the last call, told apart from later ones by a marker command that
    // the senders never send.
    Commands drain() {
        sendaltround();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            const auto all = panel_->commands();
            for (std::size_t i = seen_; i < all.size(); ++i) {
                if (all[i].text() != "&,") continue;
                Commands sent;
                for (std::size_t j = seen_; j < i; ++j) sent.push_back(all[j].text());
                seen_ = i + 1;
                return sent;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the panel did not receive the pass's commands";
                return {};
            }
            panel_->waitForCommands(all.size() + 1, std::chrono::milliseconds(50));
        }
    }

    sky::test::TempPorts ports_;
    std::unique_ptr<sky::emu::PanelEmulator> panel_;
    std::size_t seen_ = 0;
};

// The simulator stand-in on a socket of the test's own, with the bridge's session open on it
// and the client events registered, for the events a sender gives the simulator.
class SimSession {
  public:
    SimSession() : sim_(standin::Scenario{}, endpoint_.port()) {}
    ~SimSession() {
        if (hSimconnect != nullptr) SimConnect_Close(hSimconnect);
        hSimconnect = nullptr;
    }

    void open() {
        std::string error;
        ASSERT_TRUE(sim_.listen(error, true)) << error;
        sim_.start();
        ASSERT_EQ(standin::openWhenAnswered(hSimconnect), SIMCONNECT_S_OK);
        initcommands();
    }

    // The events ("NAME data", data signed) the simulator has received so far, once everything
    // sent before has arrived: a marker event behind them, with a word of its own, shows that.
    std::vector<std::string> events() {
        SimConnect_TransmitClientEvent(hSimconnect, SIMCONNECT_OBJECT_ID_USER, marker, ++markers_,
                                       SIMCONNECT_GROUP_PRIORITY_HIGHEST,
                                       SIMCONNECT_EVENT_FLAG_GROUPID_IS_PRIORITY);
        const std::string markerName(sky::catalogue::eventName(marker));
        const std::string markerWord = std::to_string(markers_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            std::vector<std::string> got;
            for (const auto& line : sim_.records()) {
                std::vector<std::string> f;
                std::size_t at = 0;
                for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos;
                     at = tab + 1)
                    f.push_back(line.substr(at, tab - at));
                f.push_back(line.substr(at));
                if (f.size() < 5 || f[1] != "event") continue;
                if (f[2] != markerName) {
                    got.push_back(f[2] + " " + f[4]);
                } else if (f[4] == markerWord) {
                    return got;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "the simulator did not receive the events";
        return {};
    }

  private:
    static constexpr int marker = 872; // an event no sender sends
    standin::TestEndpoint endpoint_;
    standin::Standin sim_;
    unsigned markers_ = 0;
};

} // namespace display_test
