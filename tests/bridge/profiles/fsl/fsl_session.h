// A session with the simulator stand-in for the FSLabs tests, with the FSLabs state, the
// records and the settings it reads back at their start values.
#pragma once

#include "bridge/display/display_records.h"
#include "bridge/options/options.h"
#include "bridge/panel/panel_link.h"
#include "bridge/profiles/fsl/fsl.h"
#include "bridge/profiles/kit/sync_latches.h"
#include "tests/support/profile_events.h"

#include <string>
#include <utility>

namespace fsl_test {

using sky::test::ev;
using sky::test::Events;

class FslSession : public sky::test::EventSession {
  protected:
    explicit FslSession(int com = 0, std::string scenario = R"({"addon": {"installed": false}})")
        : EventSession(com, std::move(scenario)) {}

    void SetUp() override {
        EventSession::SetUp();
        if (HasFatalFailure()) return;
        startState();
    }

    // Every read-back 0, the records empty, the latches open, both EFIS sides driven with the
    // module present, the EXPED key as EXPED and the default ND selector.
    static void startState() {
        fslStartState();
        output = {};
        output_EFIS = {};
        FBW_FD_SYNC = FBW_LS_SYNC = 0;
        EXPEDSTATUS.store(0);
        efis_c_status.store(0);
        efis_s_status.store(0);
        EFIS_connected.store(1);
    }
};

} // namespace fsl_test
