/*
 * Sends the events that bring EFIS panels in line and applies a changed selector option.
 */
#include "bridge/profiles/kit/side_sync.h"

#include "bridge/display/efis_sync.h"
#include "bridge/options/options.h"
#include "bridge/sim/sim_commands.h"

void sendSyncEvents(std::span<const int> events) {
    for (int event : events) transmitClientEvent(event, 0);
}

void followSelectorOption(std::int32_t profile) {
    if (s_changed.load() != 1) return;
    ND_sync(profile);
    // Cleared so that later passes skip the sync until the next change.
    s_changed.store(0);
}
