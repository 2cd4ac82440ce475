// The set-up the profile tests share: the panel on an emulator at its own COM port and a real
// session with the simulator stand-in flying a scenario, with the shared state a session starts
// from.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/display/display_records.h"
#include "bridge/panel/panel_input.h"
#include "bridge/panel/panel_link.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/session.h"
#include "tests/support/panel_port.h"
#include "tests/support/sim_start_state.h"
#include "tools/simulator/standin.h"
#include "tools/simulator/test_support.h"

namespace sky::test {

class ProfileSession : public PanelPort {
  protected:
    // `declare` registers the bridge's variables and events with the session, as the worker
    // does; a test of the frame alone leaves it out so the session only sees what it sends.
    ProfileSession(int com, std::string scenario, bool declare = true)
        : PanelPort(com), com_(com), scenario_(std::move(scenario)), declare_(declare) {}

    void SetUp() override {
        PanelPort::SetUp();
        if (HasFatalFailure()) return;
        simStartState();
        std::string error;
        auto scenario = standin::parseScenario(scenario_, error);
        ASSERT_TRUE(scenario) << error;
        sim = std::make_unique<standin::Standin>(*scenario, endpoint.port());
        ASSERT_TRUE(sim->listen(error, true)) << error;
        sim->start();
        ASSERT_EQ(standin::openWhenAnswered(hSimconnect), SIMCONNECT_S_OK);
        refreshDisplayOnSimStart = resetDISPLAY; // as the worker puts the layers together
        if (declare_) {
            initsimvar();
            initlvar();
            initcommands();
            ASSERT_TRUE(standin::awaitRegistrations(*sim))
                << "the stand-in never held the session's registrations";
        }
        inDataBuffer[0] = '\0';
        split = nullptr;
        hardwareconnected.store(com_ != 0 ? 1 : 0); // without a panel the loop step only pumps
        MSFSON.store(1);
    }
    void TearDown() override {
        if (hSimconnect != nullptr) SimConnect_Close(hSimconnect);
        hSimconnect = nullptr;
        sim.reset();
        PanelPort::TearDown();
        hardwareconnected.store(0);
    }

    // The panel sends `text`; returns once all of it is in the input buffer (or after 2 s).
    void feed(const std::string& text) {
        using namespace std::chrono_literals;
        const std::size_t before = std::strlen(inDataBuffer);
        ASSERT_TRUE(panel->send(text));
        const auto end = std::chrono::steady_clock::now() + 2s;
        while (std::strlen(inDataBuffer) < before + text.size() &&
               std::chrono::steady_clock::now() < end) {
            Indata();
            std::this_thread::sleep_for(1ms);
        }
    }

    // One record of the stand-in's, split at its tabs.  `fields` follow the name: an event's
    // word, data, group and flags; a write's value.
    struct Record {
        std::string line, kind, name;
        std::vector<std::string> fields;
        std::string field(std::size_t i) const { return i < fields.size() ? fields[i] : ""; }
    };

    // What the stand-in recorded, from record `from` on.
    std::vector<Record> recorded(std::size_t from = 0) const {
        std::vector<Record> got;
        const auto records = sim->records();
        for (std::size_t i = from; i < records.size(); ++i) {
            Record r{records[i], {}, {}, {}};
            std::istringstream line(records[i]);
            std::string ms, field;
            std::getline(line, ms, '\t');
            std::getline(line, r.kind, '\t');
            std::getline(line, r.name, '\t');
            while (std::getline(line, field, '\t')) r.fields.push_back(field);
            got.push_back(std::move(r));
        }
        return got;
    }

    // What the stand-in recorded from record `from` on, through the event `markerName` with
    // the data word `markerData`, once that has arrived; a failure and nothing if it has not
    // `within` from now.
    std::vector<Record> recordedThrough(std::size_t from, const std::string& markerName,
                                        int markerData, std::chrono::milliseconds within) const {
        const std::string data = std::to_string(markerData);
        const auto end = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < end) {
            auto got = recorded(from);
            const auto marker = std::find_if(got.begin(), got.end(), [&](const Record& r) {
                return r.kind == "event" && r.name == markerName && r.field(1) == data;
            });
            if (marker != got.end()) {
                got.erase(marker + 1, got.end());
                return got;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "the marker never reached the stand-in";
        return {};
    }

    // The events the stand-in recorded ("NAME data"), from record `from` on.
    std::vector<std::string> events(std::size_t from = 0) const {
        std::vector<std::string> got;
        for (const Record& r : recorded(from))
            if (r.kind == "event") got.push_back(r.name + " " + r.field(1));
        return got;
    }

    standin::TestEndpoint endpoint;
    std::unique_ptr<standin::Standin> sim;

  private:
    int com_;
    std::string scenario_;
    bool declare_;
};

} // namespace sky::test
