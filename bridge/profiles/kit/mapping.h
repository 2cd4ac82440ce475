// Mapping helpers the families share: rounding into display units (rounding.h), the managed
// dots, the flight-path angle shown for a vertical speed, and the EXPED lamp by the key's
// function.  Pure functions of their arguments and the user's settings; simulator worker only.
#pragma once

#include "bridge/profiles/kit/rounding.h"

#include <cmath>
#include <cstdint>

// A slot index of 2 (managed) lights a dot, 1 (selected) darkens it; any other index leaves
// the dot as it was.
inline void slotDot(std::int32_t& dot, int index) {
    if (index == 2)
        dot = 1;
    else if (index == 1)
        dot = 0;
}

// The FPA window's value (degrees x1000) for a vertical speed in ft/min: 100 per 60 ft/min,
// with exactly +-10000 shown as +-9900.
inline int flightPathFromVs(float vs) {
    int f = roundToInt(std::round(vs / 60.0) * 100.0);
    if (f == 10000) f = 9900;
    if (f == -10000) f = -9900;
    return f;
}

// What the EXPED lamp shows for the key's function (`EXPEDSTATUS`): 0 EXPED and 3 take-off
// configuration dark, 1 the flight director `fd`, 2 the landing system `ls`; any other
// setting leaves the lamp as it was.
void expedLamp(std::int32_t& lamp, int fd, int ls);
