/*
 * Two guarded senders that do nothing unless EFIS_connected is 1: one runs the sync hook handed in
 * by the caller, the other looks the given profile up in a small table and transmits its selector
 * event.
 */
#include "bridge/display/efis_sync.h"

#include "bridge/options/options.h"
#include "bridge/panel/panel_link.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/profile_code.h"
#include "bridge/sim/sim_commands.h"

#include <array>
#include <cstdint>

namespace {

namespace cat = sky::catalogue;

// The profiles whose aircraft have an ND selector the add-on can set, with its event.
struct NdSelector {
    std::int32_t profile;
    int event;
};
constexpr std::array<NdSelector, 2> ndSelectors{{
    {kProfileFlyByWire, cat::eventId(501, "FBW_ND")},
    {kProfileFenix, cat::eventId(500, "FENIX_ND")},
}};

constexpr std::int32_t defaultSelector = 0;
constexpr std::int32_t selectorData = 1;

} // namespace

void EFIS_both(void (*familySync)()) {
    if (EFIS_connected.load() == 1 && familySync != nullptr) familySync();
}

void ND_sync(int aircraft) {
    if (efis_s_status.load() != defaultSelector || EFIS_connected.load() != 1) return;
    // A profile absent from the table matches no row, so nothing is transmitted for it.
    for (const NdSelector& s : ndSelectors)
        if (s.profile == aircraft) transmitClientEvent(s.event, selectorData);
}
