// The Fenix EFIS side sync: the add-on's sync events, then the first officer's LS and FD,
// toggled once per disagreement.
#include "bridge/profiles/fenix/fenix.h"

#include "bridge/profiles/kit/side_sync.h"
#include "bridge/profiles/kit/sync_latches.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/sim_commands.h"

#include <array>

namespace {

namespace cat = sky::catalogue;

// The second navaid goes before the first.
constexpr std::array<int, 10> fenixSync{
    cat::eventId(557, "EVENT_FENIX_SYNC_CSTR"),     cat::eventId(558, "EVENT_FENIX_SYNC_WPT"),
    cat::eventId(559, "EVENT_FENIX_SYNC_ARPT"),     cat::eventId(560, "EVENT_FENIX_SYNC_VORD"),
    cat::eventId(561, "EVENT_FENIX_SYNC_NDB"),      cat::eventId(562, "EVENT_FENIX_SYNC_NDMODE"),
    cat::eventId(563, "EVENT_FENIX_SYNC_NDRANGE"),  cat::eventId(565, "EVENT_FENIX_SYNC_NAVAID_2"),
    cat::eventId(564, "EVENT_FENIX_SYNC_NAVAID_1"), cat::eventId(566, "EVENT_FENIX_SYNC_BARO"),
};
constexpr int LS2_TOGGLE = cat::eventId(333, "LS2_FENIX");
constexpr int FD2_TOGGLE = cat::eventId(335, "FD2_FENIX");

// The latches are the mapping's too: a toggle the EXPED key's FD or LS function already sent
// for this disagreement is not sent again while the aircraft has not answered.
void toggleFirstOfficer(int captain, int firstOfficer, int& latch, int toggle) {
    syncOnce(captain != firstOfficer, latch, [toggle] { transmitClientEvent(toggle, 0); });
}

} // namespace

void efisBothFenix() {
    sendSyncEvents(fenixSync);
    toggleFirstOfficer(FENIX_LS1, FENIX_LS2, FENIX_LS_SYNC, LS2_TOGGLE);
    toggleFirstOfficer(FENIX_FD1, FENIX_FD2, FENIX_FD_SYNC, FD2_TOGGLE);
}
