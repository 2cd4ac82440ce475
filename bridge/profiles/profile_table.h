// The profile table: one row (kit/profile.h) per aircraft profile code (bridge/sim/
// profile_code.h), and the choice of the profile code from the aircraft class.  The simulator
// worker runs the active code's row; nothing outside this table tests a profile's number.
//
// Adding an aircraft family means a folder, one row and scenario data (no build file changes):
//   1. a folder bridge/profiles/<family>/ with its values, dispatch table, code table, set-up,
//      mapping and its `Profile` row (and a start-state reset for the tests), built from the
//      kit in bridge/profiles/kit/;
//   2. its row in kProfiles (profile_table.cpp), in place of `unsupportedAs`;
//   3. scenario data for the simulator stand-in (tools/simulator/scenarios/) and tests in
//      tests/bridge/profiles/<family>/.
// A family reads only down the layers: the kit, the display engine, the session, the panel
// and the user options (bridge/options/options.h); the build links the profiles without the
// window's code, so a call into bridge/app/ fails to link.
// Simulator worker only.
#pragma once

#include "bridge/profiles/kit/profile.h"
#include "bridge/sim/profile_code.h"

#include <cstdint>

// The row of profile code `aircraft`, its variant chosen for this pass.  A code whose profile
// is not built yet runs the unsupported profile's steps under its own log line; a code outside
// 0 to 5 gets the unsupported row.
const Profile& profileRow(std::int32_t aircraft);

// The add-on answers that tell the aircraft families of one class apart.
struct ProfileClues {
    int fbwlvar;         // 1: a FlyByWire-family aircraft
    int inibuilds_a320;  // 1: an iniBuilds A320
    int atc_fnx_or_lvfr; // 1: Fenix (or LVFR), 0: not, other: no answer yet
    int FSL_STATE;       // 3: an FSLabs aircraft
};

// The profile for the aircraft class code `acf`; `current` where the class leaves it.
std::int32_t profileFor(std::int32_t acf, std::int32_t current, const ProfileClues& clues);
