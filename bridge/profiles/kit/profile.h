// One aircraft profile as the simulator worker runs it: a row of steps and hooks.  Each family
// defines its row in its own folder; the profile table (profile_table.h) holds one per profile
// code.  A variant (the FlyByWire classic and new) is its family's row with its differences
// overridden, and the family's `variant` hook picks the one this pass runs.
// Simulator worker only.
#pragma once

#include "bridge/display/send_state.h"

#include <string_view>

using Step = void (*)();
using Sender = void (*)(const SenderHooks& hooks);

struct Profile {
    std::string_view logLine;    // written on a change to the profile
    bool addonLamp;              // the add-on lamp may show green for it
    Step reset;                  // the profile's own reset before a change, or null
    Step init;                   // set-up step, right after the display reset of a change
    Step loop;                   // loop step, with the panel and without it: one panel message
                                 // (none without the panel), one dispatch, 1 ms
    Step map;                    // the mapping steps in their order, or null
    Sender send;                 // the display sender (`sendvalue`), or null
    Step afterSend;              // after the sender on a pass with the panel, or null
    SenderHooks hooks;           // what the profile adds to a sender pass; `hooks.efisSync`
                                 // also serves the window's request for the side copy
    const Profile& (*variant)(); // the row this pass runs, or null for this row itself
};

// The row a pass runs for `row`: its variant's when it has a chooser.
inline const Profile& variantOf(const Profile& row) {
    return row.variant != nullptr ? row.variant() : row;
}
