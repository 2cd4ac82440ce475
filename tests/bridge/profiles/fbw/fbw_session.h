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
#include "tests/support/family_session.h"

#include <string>
#include <vector>

namespace fbw_test {

using sky::test::ev;
using sky::test::Events;

// The areas of each variant's burst, in order.
const std::vector<int> classicBurstAreas = {
    277, 118, 46,  47,  1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13, 14,
    15,  16,  17,  22,  38,  39,  44,  19,  48,  51,  83,  84,  85,  86,  87,  88,  89, 124,
    125, 126, 127, 128, 142, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178};
inline std::vector<int> newBurst() {
    std::vector<int> areas = {277, 118, 46, 47, 44, 19, 48};
    for (int area = 180; area <= 226; ++area) areas.push_back(area);
    return areas;
}
const std::vector<int> newBurstAreas = newBurst();

// Which FlyByWire aircraft the identification found.
enum class Aircraft { A32nx, A380, Headwind, Other };

inline void load(Aircraft a) {
    FBW_320 = a == Aircraft::A32nx;
    FBW_380 = a == Aircraft::A380;
    HEADWIND = a == Aircraft::Headwind;
}

// Every read-back 0, the latches open, an A32NX with a stable build, the records empty and the
// panel side at its start.
inline void startState() {
    fbwStartState();
    load(Aircraft::A32nx);
    FBW_ver_dev = HEADWIND_new = 0;
    output = {};
    sky::test::panelStartState();
}

class FbwSession : public sky::test::FamilySession<startState> {
  protected:
    using FamilySession::FamilySession;
};

} // namespace fbw_test
