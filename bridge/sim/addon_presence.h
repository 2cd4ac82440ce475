// The companion add-on's presence answer: the whole number it writes into its
// "Velmora_PING" area when asked.  The bridge compares the answer with this value;
// the simulator stand-in's add-on model answers with it.  One value for both sides.
#pragma once

#include <cstdint>

inline constexpr std::int32_t kAddonPresenceValue = 7423;
