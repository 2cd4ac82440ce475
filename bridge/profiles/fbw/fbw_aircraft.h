// Which FlyByWire-family aircraft is loaded, by the identification's variant flags, and the ND
// map filter codes each kind speaks: what the mapping decodes and the filter keys send.
// Simulator worker only.
#pragma once

#include "bridge/display/display_records.h"
#include "bridge/sim/identification.h"

#include <array>
#include <cstddef>

// The kinds the family tells apart; the Headwind A330-900 speaks the A32NX's codes.
enum class FbwKind : std::size_t { A380, A32nx, Other };

inline FbwKind fbwKind() {
    if (FBW_380 == 1) return FbwKind::A380;
    if (FBW_320 == 1 || HEADWIND == 1) return FbwKind::A32nx;
    return FbwKind::Other;
}

// One map filter lamp with its code on each kind (by FbwKind); the A380 has no CSTR and ARPT
// filter codes (its own switches).  Code 0 is "no filter" on every kind.
inline constexpr int noFilterCode = -1;
struct FilterLamp {
    efis::Slot lamp;
    std::array<int, 3> code;
    constexpr int codeOn(FbwKind kind) const { return code[static_cast<std::size_t>(kind)]; }
};
inline constexpr std::array<FilterLamp, 5> filterLamps{{
    {efis::cstr, {noFilterCode, 1, 1}},
    {efis::wpt, {1, 4, 3}},
    {efis::vord, {2, 2, 2}},
    {efis::ndb, {3, 8, 4}},
    {efis::arpt, {noFilterCode, 16, 5}},
}};
