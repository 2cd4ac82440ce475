// A session with the simulator stand-in for the Fenix tests, with the Fenix state and the
// settings it reads back at their start values, and the events the bridge sends for an
// action as the stand-in records them ("NAME data", data as a signed number).
#pragma once

#include "bridge/app/settings.h"
#include "bridge/app/supervision.h"
#include "bridge/display/display_records.h"
#include "bridge/display/send_state.h"
#include "bridge/panel/panel_input.h"
#include "bridge/profiles/fenix/fenix.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/dispatch_core.h"
#include "bridge/sim/sim_commands.h"
#include "tests/support/profile_session.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fenix_test {

using Events = std::vector<std::string>;

class FenixSession : public sky::test::ProfileSession {
  protected:
    explicit FenixSession(int com = 0, std::string scenario = R"({"addon": {"installed": false}})")
        : ProfileSession(com, std::move(scenario)) {}

    void SetUp() override {
        ProfileSession::SetUp();
        if (HasFatalFailure()) return;
        startState();
    }

    // Every read-back 0, the latches open, both EFIS sides driven with the module present, the
    // EXPED key as EXPED and the default ND selector.
    static void startState() {
        fenixStartState();
        blankLCDoutput = {};
        output_EFIS = {};
        EXPEDSTATUS.store(0);
        efis_c_status.store(0);
        efis_s_status.store(0);
        EFIS_connected.store(1);
    }

    // What the stand-in recorded of the events `act` sent, in order.  A marker event that the
    // Fenix profile never sends, with a word of its own, shows that everything before it has
    // arrived.
    Events eventsOf(const std::function<void()>& act) {
        using namespace std::chrono_literals;
        const std::size_t from = sim->records().size();
        act();
        transmitClientEvent(markerEvent, ++marker_);
        const std::string markerName(sky::catalogue::eventName(markerEvent));
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < end) {
            Events got;
            for (const Record& r : recorded(from)) {
                if (r.kind != "event") continue;
                if (r.name == markerName) {
                    if (r.field(1) == std::to_string(marker_)) return got;
                    continue;
                }
                EXPECT_EQ(r.field(2) + " " + r.field(3), "1 16") << r.name;
                got.push_back(r.name + " " + r.field(1));
            }
            std::this_thread::sleep_for(1ms);
        }
        ADD_FAILURE() << "the marker never reached the stand-in";
        return {};
    }

  private:
    static constexpr int markerEvent = 872;
    int marker_ = 0;
};

// An event as the stand-in records it.
inline std::string ev(int id, int data = 0) {
    return std::string(sky::catalogue::eventName(id)) + " " + std::to_string(data);
}

} // namespace fenix_test
