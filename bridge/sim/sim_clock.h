// The simulator's clock as the dispatcher core stores it from the session's messages: the
// simulator's ZULU TIME and the simulation rate of the frame event.  Simulator worker only.
#pragma once

// Simulator "ZULU TIME", seconds.
extern float delta_time;
// Simulation rate from the frame event; 0 until the first frame event.
extern float LHY1;
