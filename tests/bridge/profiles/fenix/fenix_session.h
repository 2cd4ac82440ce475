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
#include "tests/support/family_session.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fenix_test {

using sky::test::ev;
using sky::test::Events;

// Every read-back 0, the latches open, the blank windows empty and the panel side at its start.
inline void startState() {
    fenixStartState();
    blankLCDoutput = {};
    sky::test::panelStartState();
}

class FenixSession : public sky::test::FamilySession<startState> {
  protected:
    using FamilySession::FamilySession;
};

} // namespace fenix_test
