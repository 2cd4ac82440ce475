// EFIS side synchronisation: brings the first officer's EFIS panel of the aircraft in line
// with the captain's when the panel drives both sides, and the aircraft's ND selector in line
// with the user's selector option.  Simulator worker only.
#pragma once

// Runs the active family's side sync (the `efisSync` hook of its profile row) when the panel
// has its EFIS module; a family without one (null) sends nothing.
void EFIS_both(void (*familySync)());

// Brings the aircraft's ND selector to the default selector option after the user changed it
// (`aircraft`: the active profile, whose row calls it after the sender): the FlyByWire and
// Fenix selector events with data 1, only with the default option and the EFIS module
// present; any other profile has nothing to bring.
void ND_sync(int aircraft);
