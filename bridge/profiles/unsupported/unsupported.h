// The unsupported-aircraft profile (profile 0): keeps the panel link and the simulator session
// serviced for aircraft that identification does not recognise, without driving any display.
// Simulator worker only.
#pragma once

#include "bridge/profiles/kit/profile.h"
#include "platform/simconnect.h"

#include <string_view>

// Set-up: the four FCU windows off and every light on.
void unsupport_init();

// Loop step: the reduced frame; drains one panel message, answers only the link-level ones and
// pumps SimConnect while a session is open.
void loop_unsupport();

// Dispatch routine: the dispatcher core alone, with this profile's read requests.
void dispatchRoutineunsupport(SIMCONNECT_RECV* pData, DWORD cbData, void* pContext);

// The unsupported profile's steps under another profile's log line and add-on lamp: what a
// code whose profile is not built yet runs (windows off, all lights on, the link answered, the
// session pumped), so the panel shows that it is not driven.
constexpr Profile unsupportedAs(std::string_view logLine, bool addonLamp) {
    return {logLine, addonLamp, nullptr, unsupport_init, loop_unsupport, nullptr,
            nullptr, nullptr,   {},      nullptr};
}

// The unsupported row of the profile table.  It has nothing to reset on a change.
inline constexpr Profile unsupportedProfile = unsupportedAs("\nUNSUPPORTED", false);
