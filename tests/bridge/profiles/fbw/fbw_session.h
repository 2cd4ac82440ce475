// A session with the simulator stand-in for the FlyByWire tests: the FlyByWire state, the
// aircraft flags, the build results and the settings it reads back at their start values.
#pragma once

#include "bridge/display/display_records.h"
#include "bridge/options/options.h"
#include "bridge/panel/panel_link.h"
#include "bridge/profiles/fbw/fbw.h"
#include "bridge/profiles/fbw/fbw_build_info.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/identification.h"
#include "tests/support/profile_events.h"

#include <string>
#include <vector>

namespace fbw_test {

using sky::test::ev;
using sky::test::Events;

// Which FlyByWire aircraft the identification found.
enum class Aircraft { A32nx, A380, Headwind, Other };

inline void load(Aircraft a) {
    FBW_320 = a == Aircraft::A32nx;
    FBW_380 = a == Aircraft::A380;
    HEADWIND = a == Aircraft::Headwind;
}

class FbwSession : public sky::test::EventSession {
  protected:
    explicit FbwSession(int com = 0, std::string scenario = R"({"addon": {"installed": false}})")
        : EventSession(com, std::move(scenario)) {}

    void SetUp() override {
        EventSession::SetUp();
        if (HasFatalFailure()) return;
        startState();
    }

    // Every read-back 0, the latches open, an A32NX with a stable build, both EFIS sides
    // driven with the module present, the EXPED key as EXPED and the default ND selector.
    static void startState() {
        fbwStartState();
        load(Aircraft::A32nx);
        FBW_ver_dev = HEADWIND_new = 0;
        output = {};
        output_EFIS = {};
        EXPEDSTATUS.store(0);
        efis_c_status.store(0);
        efis_s_status.store(0);
        EFIS_connected.store(1);
    }
};

} // namespace fbw_test
