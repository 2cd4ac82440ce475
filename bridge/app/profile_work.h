// What the simulator worker runs for each aircraft profile: the set-up step, the loop step,
// the mapping steps with the values the profile's dispatch routine stored, the sending
// step, the profile's own reset on a change and its log line.  One row per profile code,
// as data.  Simulator worker only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

using Step = void (*)();

struct ProfileWork {
    std::string_view logLine; // written on a change to the profile
    bool addonLamp;           // the add-on lamp may show green for it
    Step reset;               // the profile's own reset before a change, or null
    Step init;                // set-up step
    Step loop;                // loop step: one panel message, one dispatch, 1 ms
    Step map;                 // the mapping steps in their order, or null
    Step send;                // the sending step, or null
};

// Profile codes: 0 unsupported, 1 stock, 2 FlyByWire family, 3 Fenix, 4 iniBuilds, 5 FSLabs.
inline constexpr std::int32_t kProfileCount = 6;

// The row of `aircraft`.  A profile whose code is not built yet runs the unsupported
// profile's steps (windows off, all lights on, the panel's link answers, the session
// pumped), so the panel shows that it is not driven; only its log line is its own.  A code
// outside 0 to 5 gets the unsupported row.
const ProfileWork& profileWork(std::int32_t aircraft);

// The add-on answers that tell the aircraft families of one class apart.
struct ProfileClues {
    int fbwlvar;         // 1: a FlyByWire-family aircraft
    int inibuilds_a320;  // 1: an iniBuilds A320
    int atc_fnx_or_lvfr; // 1: Fenix (or LVFR), 0: not, other: no answer yet
    int FSL_STATE;       // 3: an FSLabs aircraft
};

// The profile for the aircraft class code `acf`; `current` where the class leaves it.
std::int32_t profileFor(std::int32_t acf, std::int32_t current, const ProfileClues& clues);
