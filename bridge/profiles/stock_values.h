// Values the stock profile's dispatch routine stores from the simulator's own autopilot
// variables.  Simulator worker only.
#pragma once

// Selected vertical speed, ft/min ("AUTOPILOT VERTICAL HOLD VAR:3").
inline float VS_STOCK = 0;
