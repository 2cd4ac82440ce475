// The two commands the bridge gives the simulator on its session `hSimconnect`: a client event
// to the user aircraft at the highest priority, and a write of one simulator-variable
// definition holding one 32-bit float.  Neither is acknowledged or retried.
// Simulator worker only.
#pragma once

#include <cstdint>

// `data` travels as an unsigned 32-bit word (negative values in two's complement).
void transmitClientEvent(int eventId, std::int32_t data);

// Writes `value` to definition 54 (heading), 57 (altitude) or 61 (vertical speed).
void setSimVariable(int definition, float value);
