// EFIS side synchronisation: brings the first officer's EFIS panel of the aircraft in line
// with the captain's when the panel drives both sides.  Simulator worker only.
#pragma once

// Runs the active family's side sync (the `efisSync` hook of its profile row) when the panel
// has its EFIS module; a family without one (null) sends nothing.
void EFIS_both(void (*familySync)());
