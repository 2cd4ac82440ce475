// The aircraft profile codes: what `aircraft` and `old_aircraft` hold, in one place.  The
// profile table (bridge/profiles/profile_table.h) has one row per code; nothing else tests a
// code's number.
#pragma once

#include <cstdint>

enum ProfileCode : std::int32_t {
    kProfileUnsupported = 0,
    kProfileStock = 1,
    kProfileFlyByWire = 2, // FlyByWire family: FlyByWire, Headwind, Horizon Sim
    kProfileFenix = 3,
    kProfileIniBuilds = 4,
    kProfileFsLabs = 5,
};
inline constexpr std::int32_t kProfileCount = 6;
