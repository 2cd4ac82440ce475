// The first officer's FD and LS one-shot latches that the FlyByWire and FSLabs mappings share:
// 1 after a sync event was sent for a side difference, 0 again once the sides agree, so a
// difference gets one event however many passes it lasts.  Simulator worker only.
#pragma once

inline int FBW_FD_SYNC = 0;
inline int FBW_LS_SYNC = 0;

// One pass of a one-shot: while the sides differ `send` runs once and the latch closes; once
// they agree the latch opens again for the next difference.
template <class Send> void syncOnce(bool sidesDiffer, int& latch, Send send) {
    if (!sidesDiffer) {
        latch = 0;
    } else if (latch == 0) {
        send();
        latch = 1;
    }
}
