// The loop step every aircraft profile shares (`loop_common`): a profile's loop step is this
// frame with the profile's rules, code table and dispatch routine, all data.  The set-up
// sequence is in profile_setup.h.  Simulator worker only.
#pragma once

#include "platform/simconnect.h"

#include <span>

// Code of the panel message handled in this pass; 0 when there is none or the frame dropped it.
extern int inCase;
// Result of the last SimConnect_CallDispatch; the simulator worker counts failures from it.
extern HRESULT hresult;

// One row of a profile's code table: the codes first..last run `handler` with the code.
using CodeHandler = void (*)(int code);
struct CodeRange {
    int first;
    int last;
    CodeHandler handler;
};
using CodeTable = std::span<const CodeRange>;

// What the frame itself does around the profile's table.  The profiles that drive displays
// use the full frame; the unsupported profile keeps the link serviced with the reduced one.
struct FrameRules {
    bool efisFilter;         // drop the EFIS module's codes while the module is absent
    bool refreshRequest;     // 999 asks for a full display refresh
    bool pumpOnlyWhileSimOn; // dispatch only while a session is open (MSFSON 1)
};
inline constexpr FrameRules fullFrame{true, true, false};
inline constexpr FrameRules reducedFrame{false, false, true};

// A profile's loop step: `loop_common` with these three.
struct ProfileLoop {
    FrameRules rules;
    CodeTable codes;
    DispatchProc dispatch;
};

// True for the codes of the EFIS module (61-89, 94, 95, 101-104, 950-989 but 956 and 957).
bool isEfisCode(int code);

// The handler the table names for `code`, or null.
CodeHandler findHandler(CodeTable codes, int code);

// One loop step: takes the pass's panel message off the input buffer (while the panel is
// connected and a message was split off), handles the codes every profile handles alike and
// hands the rest to the profile's table, then pumps SimConnect once with the profile's dispatch
// routine and sleeps 1 ms.
void loop_common(const ProfileLoop& profile);
