/*
 * Gives the knob re-synchronisation an empty body, so a call returns at once.
 */
#include "bridge/profiles/fsl_resync.h"

void FSL_brute_force() {}
