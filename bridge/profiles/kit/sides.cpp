/*
 * Resolves the user's EFIS side setting into sides and sends paired events to them, reading the
 * setting anew on each call.
 */
#include "bridge/profiles/kit/sides.h"

#include "bridge/options/options.h"
#include "bridge/sim/sim_commands.h"

#include <algorithm>

Sides chosenSides(SideRule rule) {
    return chosenSides(efis_c_status.load(), rule);
}

bool alternateSelector() {
    return efis_s_status.load() == 1;
}

std::int32_t drivenNdSelector() {
    return efis_c_status.load() == 2 ? 2 : 0;
}

void sendToSides(SideEvents events, std::int32_t data, SideRule rule) {
    for (Side s : chosenSides(rule)) transmitClientEvent(events.of(s), data);
}

void reportToSides(SideEvents events, SideReadBacks readBacks, std::int32_t data, SideRule rule,
                   ReportRule how) {
    const Sides sides = chosenSides(rule);
    auto differs = [&](Side s) { return *readBacks.of(s) != data; };
    // Settled before anything is sent. With read-backs 1 and 2 and data 2, EachSide sends only to
    // the side at 1, EitherSide to both; with no sides chosen nothing goes out.
    const bool anyDiffers = std::any_of(sides.begin(), sides.end(), differs);
    for (Side s : sides)
        if (how == ReportRule::EachSide ? differs(s) : anyDiffers)
            transmitClientEvent(events.of(s), data);
}
