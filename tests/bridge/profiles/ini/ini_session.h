// A session with the simulator stand-in for the iniBuilds tests, with the iniBuilds state, the
// knob caches and the settings it reads at their start values, and the aircraft variants.
#pragma once

#include "bridge/display/display_records.h"
#include "bridge/display/display_sender.h"
#include "bridge/display/send_state.h"
#include "bridge/options/options.h"
#include "bridge/panel/panel_input.h"
#include "bridge/panel/panel_link.h"
#include "bridge/profiles/ini/ini.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/dispatch_core.h"
#include "bridge/sim/identification.h"
#include "bridge/sim/sim_commands.h"
#include "tests/support/family_session.h"

#include <functional>
#include <string>
#include <vector>

namespace ini_test {

using sky::test::ev;
using sky::test::Events;

// The aircraft variants.
enum class Variant { A320, A350, Beluga, A330 };

inline void setVariant(Variant v) {
    acf.store(v == Variant::A350 ? 6 : 1);
    INI_BEL = v == Variant::Beluga ? 1 : 0;
    INI_RR = v == Variant::A330 ? 1 : 0;
}

// Every iniBuilds value 0, the knob caches empty with their windows dashed, old firmware, an
// A320, the records empty and the panel side at its start.
inline void iniTestStart() {
    iniStartState();
    A320v2_SPD = 0;
    A320v2_SPD_set = A320v2_SPD_dash_update = A320v2_MACH_set = A320v2_HDG_set = 0;
    A320v2_TRK_set = A320v2_ALT_set = A320v2_VS_set = A320v2_FPA_set = 0;
    A320v2_INITSPD = A320v2_INITMACH = A320v2_INITHDG = A320v2_INITTRK = 0;
    A320v2_INITVS = A320v2_INITFPA = 0;
    NEW_FIRMWARE = HDG_value_dash = SPD_value_dash = VS_value_dash = BARO_value_dash = 0;
    setVariant(Variant::A320);
    output = {};
    sky::test::panelStartState();
}

class IniSession : public sky::test::FamilySession<iniTestStart> {
  protected:
    using FamilySession::FamilySession;
};

} // namespace ini_test
