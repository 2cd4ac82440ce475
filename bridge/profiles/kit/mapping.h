// Mapping helpers the families share: rounding into display units (rounding.h), the managed
// dots, the flight-path angle shown for a vertical speed, the EXPED lamp by the key's function
// and the EFIS lamps of the side shown.  Functions of their arguments and the user's settings
// that write the record slots they are given or name; simulator worker only.
#pragma once

#include "bridge/options/options.h"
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

// The lamps of the EFIS side the panel shows, as they go into the EFIS record.
struct EfisLamps {
    std::int32_t fd, ls, cstr, wpt, vord, ndb, arpt;
};
void showEfisLamps(const EfisLamps& lamps);

// The EXPED lamp's value for each of the key's first three functions: the EXPED read-back,
// the captain's flight director, the captain's landing system.
struct ExpedLamps {
    std::int32_t exped, fd, ls;
};

// The EXPED lamp for the key's function (`EXPEDSTATUS`) where its functions also bring the
// first officer's side in line: 0 shows `lit.exped` and runs `onExped`; 1 shows `lit.fd` and
// runs `followFd`; 2 shows `lit.ls` and runs `followLs`; 3 (take-off configuration) is dark;
// any other setting leaves the lamp as it was.
template <class OnExped, class FollowFd, class FollowLs>
void expedLampFollowing(std::int32_t& lamp, ExpedLamps lit, OnExped onExped, FollowFd followFd,
                        FollowLs followLs) {
    switch (EXPEDSTATUS.load()) {
    case 0:
        lamp = lit.exped;
        onExped();
        break;
    case 1:
        lamp = lit.fd;
        followFd();
        break;
    case 2:
        lamp = lit.ls;
        followLs();
        break;
    case 3:
        lamp = 0;
        break;
    default:
        break;
    }
}

// The same where only the FD and LS functions bring the first officer's side in line.
template <class FollowFd, class FollowLs>
void expedLampFollowing(std::int32_t& lamp, ExpedLamps lit, FollowFd followFd, FollowLs followLs) {
    expedLampFollowing(
        lamp, lit, [] {}, followFd, followLs);
}
