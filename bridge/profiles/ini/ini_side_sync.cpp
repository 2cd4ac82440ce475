// The iniBuilds EFIS side sync: the add-on's sync event, both altimeters set to the panel's
// baro where they differ, and the first officer's FD and LS switched to the captain's.
#include "bridge/panel/panel_input.h"
#include "bridge/profiles/ini/ini.h"
#include "bridge/profiles/ini/ini_events.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/sim_commands.h"

using namespace ini::ev;

namespace {

constexpr int INI_SYNC = cat::eventId(622, "EVENT_INI_SYNC");
constexpr int baroStd = 3;

// When the two altimeters differ, each side not in STD takes the panel's baro setting.  The
// panel's value counts only once its baro knob has reported one: before that it is no setting
// (firmware without knob values never reports one), and nothing is set.
void baroToPanel() {
    const bool differ =
        INI_EFIS_BARO_HG != INI_ECAM_BARO_HG || INI_EFIS_BARO_HPA != INI_ECAM_BARO_HPA;
    if (!differ || baro_initial_brute != 1) return;
    const std::int32_t data = iniBaroSixteenths(baro_value);
    if (INI_EFIS_BAROMODE != baroStd) transmitClientEvent(BARO_SET.captain, data);
    if (INI_ECAM_BAROMODE != baroStd) transmitClientEvent(BARO_SET.firstOfficer, data);
}

// The first officer's switch to the captain's position.
void followCaptain(int captain, int firstOfficer, int onEvent, int offEvent) {
    if (captain != firstOfficer) transmitClientEvent(captain == 1 ? onEvent : offEvent, 0);
}

} // namespace

void efisBothIni() {
    transmitClientEvent(INI_SYNC, 0);
    baroToPanel();
    if (!ini::isA350()) followCaptain(A320v2_FD1, A320v2_FD2, FD2ON, FD2OFF); // one FD on the A350
    followCaptain(A320v2_LS1, A320v2_LS2, LS2ON, LS2OFF);
}
