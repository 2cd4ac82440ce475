// The FlyByWire family's EFIS side sync: the add-on's sync events of the aircraft's kind and
// interface, and on the new interface the first officer's baro setting.
#include "bridge/profiles/fbw/fbw.h"

#include "bridge/profiles/fbw/fbw_build_info.h"
#include "bridge/profiles/kit/side_sync.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/identification.h"
#include "bridge/sim/sim_commands.h"
#include "bridge/sim/sim_messages.h"

#include <array>

namespace {

namespace cat = sky::catalogue;

// The A380's own switches, before either interface's list.
constexpr std::array<int, 4> a380Sync{
    cat::eventId(645, "EVENT_FBW_380_CSTR_SYNC"),
    cat::eventId(646, "EVENT_FBW_380_ARPT_SYNC"),
    cat::eventId(647, "EVENT_FBW_380_NDFILTER_SYNC"),
    cat::eventId(644, "EVENT_FBW_380_LS_SYNC"),
};
constexpr std::array<int, 6> newSync{
    cat::eventId(729, "EVENT_FBW_EFIS_SYNC_NDFILTER"),
    cat::eventId(730, "EVENT_FBW_EFIS_SYNC_STD"),
    cat::eventId(731, "EVENT_FBW_EFIS_SYNC_HGHPA"),
    cat::eventId(733, "EVENT_FBW_EFIS_SYNC_FD"),
    cat::eventId(734, "EVENT_FBW_EFIS_SYNC_LS"),
    cat::eventId(735, "EVENT_FBW_EFIS_SYNC_SWITCH"),
};
constexpr std::array<int, 6> classicSync{
    cat::eventId(539, "EVENT_FBW_SYNC_NAVAID_2"), cat::eventId(538, "EVENT_FBW_SYNC_NAVAID_1"),
    cat::eventId(540, "EVENT_FBW_SYNC_LS"),       cat::eventId(537, "EVENT_FBW_SYNC_NDRANGE"),
    cat::eventId(535, "EVENT_FBW_SYNC_NDFILTER"), cat::eventId(536, "EVENT_FBW_SYNC_NDMODE"),
};
constexpr int R_BARO_SET = cat::eventId(702, "EVENT_FBW_EFIS_R_BARO_SET");

// A side's baro read-back is inHg up to this value, hPa above it.
constexpr float inHgUpTo = 100;
constexpr double hpaPerInHg = 33.86924;

// A side's baro read-back as the aircraft's setting: hPa x16, truncated (NaN gives 0, a wild
// value the nearest end of int).
int sixteenths(float baro) {
    const double hpa = baro <= inHgUpTo ? baro * hpaPerInHg : baro;
    return toInt32Truncated(hpa * 16);
}

// The first officer's baro setting follows the captain's.  A captain's setting of 0 or less is
// no setting (the add-on has not published it yet) and is never copied.
void baroFollowsCaptain() {
    EFIS_L_BARO_FBW = sixteenths(FBW_EFIS_L_BARO);
    EFIS_R_BARO_FBW = sixteenths(FBW_EFIS_R_BARO);
    if (EFIS_L_BARO_FBW != EFIS_R_BARO_FBW && EFIS_L_BARO_FBW > 0)
        transmitClientEvent(R_BARO_SET, EFIS_L_BARO_FBW);
}

} // namespace

void efisBothFbw() {
    if (FBW_380 == 1) sendSyncEvents(a380Sync);
    if (fbwNewVariant()) {
        sendSyncEvents(newSync);
        baroFollowsCaptain();
    } else {
        sendSyncEvents(classicSync);
    }
}
