/*
 * Defines the stored clock values, both 0 until first written.
 */
#include "bridge/sim/sim_clock.h"

float delta_time = 0;
float LHY1 = 0;
