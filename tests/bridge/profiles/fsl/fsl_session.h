// A session with the simulator stand-in for the FSLabs tests, with the FSLabs state, the
// records and the settings it reads back at their start values.
#pragma once

#include "bridge/display/display_records.h"
#include "bridge/options/options.h"
#include "bridge/panel/panel_link.h"
#include "bridge/profiles/fsl/fsl.h"
#include "bridge/profiles/kit/sync_latches.h"
#include "tests/support/family_session.h"

#include <string>
#include <utility>

namespace fsl_test {

using sky::test::ev;
using sky::test::Events;

// Every read-back 0, the records empty, the latches open and the panel side at its start.
inline void startState() {
    fslStartState();
    output = {};
    FBW_FD_SYNC = FBW_LS_SYNC = 0;
    sky::test::panelStartState();
}

class FslSession : public sky::test::FamilySession<startState> {
  protected:
    using FamilySession::FamilySession;
};

} // namespace fsl_test
