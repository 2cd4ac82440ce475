// FSLabs knob re-synchronisation: brings the aircraft's FCU and baro onto what the panel's
// knobs show after the user lets go of a knob.  Simulator worker only.
#pragma once

// One re-synchronisation step, called by the display sender while the FSLabs profile is
// active.  Not built yet: for now this sends nothing.
void FSL_brute_force();
