// The unsupported-aircraft profile (profile 0): keeps the panel link and the simulator session
// serviced for aircraft that identification does not recognise, without driving any display.
// Simulator worker only.
#pragma once

#include "platform/simconnect.h"

// Set-up: the four FCU windows off and every light on.
void unsupport_init();

// Loop step: the reduced frame; drains one panel message, answers only the link-level ones and
// pumps SimConnect while a session is open.
void loop_unsupport();

// Dispatch routine: the dispatcher core alone, with this profile's read requests.
void dispatchRoutineunsupport(SIMCONNECT_RECV* pData, DWORD cbData, void* pContext);
