// A session with the simulator stand-in for the Fenix tests, with the Fenix state and the
// settings it reads back at their start values.
#pragma once

#include "bridge/display/display_records.h"
#include "bridge/display/send_state.h"
#include "bridge/options/options.h"
#include "bridge/panel/panel_input.h"
#include "bridge/panel/panel_link.h"
#include "bridge/profiles/fenix/fenix.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/dispatch_core.h"
#include "bridge/sim/sim_commands.h"
#include "tests/support/profile_events.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fenix_test {

using sky::test::ev;
using sky::test::Events;

class FenixSession : public sky::test::EventSession {
  protected:
    explicit FenixSession(int com = 0, std::string scenario = R"({"addon": {"installed": false}})")
        : EventSession(com, std::move(scenario)) {}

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
};

} // namespace fenix_test
