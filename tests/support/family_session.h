// The session an aircraft family's tests start from: the events session (profile_events.h)
// with the family's own state and the panel-side settings every family's code reads put back
// at their start values before each test.
#pragma once

#include <string>
#include <utility>

#include "bridge/display/display_records.h"
#include "bridge/options/options.h"
#include "bridge/panel/panel_link.h"
#include "tests/support/profile_events.h"

namespace sky::test {

// A scenario whose companion add-on is not installed: nothing answers the bridge's requests.
inline constexpr const char* kNoAddon = R"({"addon": {"installed": false}})";

// No EFIS value shown yet, both EFIS sides driven with the module present, the EXPED key as
// EXPED and the default ND selector.
inline void panelStartState() {
    output_EFIS = {};
    EXPEDSTATUS.store(0);
    efis_c_status.store(0);
    efis_s_status.store(0);
    EFIS_connected.store(1);
}

// A family's session: `StartState` (the family's values, then panelStartState) runs before
// each test, and again wherever a test calls startState().
template <void (*StartState)()> class FamilySession : public EventSession {
  protected:
    explicit FamilySession(int com = 0, std::string scenario = kNoAddon)
        : EventSession(com, std::move(scenario)) {}

    void SetUp() override {
        EventSession::SetUp();
        if (HasFatalFailure()) return;
        StartState();
    }

    static void startState() { StartState(); }
};

} // namespace sky::test
