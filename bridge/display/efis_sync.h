// EFIS side synchronisation: brings the first officer's EFIS panel of the aircraft in line
// with the captain's when the panel drives both sides.  Simulator worker only.
#pragma once

// Copies the captain's EFIS state to the first officer's side, per aircraft family.  The
// per-family event sequences are not built yet: for now this sends nothing.
void EFIS_both();
