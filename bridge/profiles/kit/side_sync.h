// The shapes the families' EFIS side syncs share (the `efisSync` hook of a profile row, which
// brings the first officer's EFIS panel to the captain's): a fixed list of the add-on's sync
// events, and the step after the sender that brings the aircraft's ND selector to the user's
// selector option once the user has changed it.  Simulator worker only.
#pragma once

#include "bridge/sim/profile_code.h"

#include <cstdint>
#include <span>

// Sends each event of `events`, in order, with data 0.
void sendSyncEvents(std::span<const int> events);

// When the user has changed the selector option (`s_changed`): the ND selector sync of
// `profile` (ND_sync), then the change is consumed.
void followSelectorOption(std::int32_t profile);

// `followSelectorOption` as a row's step after the sender.
template <ProfileCode profile> void selectorFollowsOption() {
    followSelectorOption(profile);
}
