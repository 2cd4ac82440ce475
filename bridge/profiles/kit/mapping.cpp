/*
 * Writes lamp states into the display record slots, choosing the EXPED lamp's source by the user's
 * setting.
 */
#include "bridge/profiles/kit/mapping.h"

#include "bridge/display/display_records.h"
#include "bridge/options/options.h"

void expedLamp(std::int32_t& lamp, int fd, int ls) {
    // Only an `fd` or `ls` of exactly 1 lights the lamp; the empty callbacks leave the first
    // officer's side alone.
    expedLampFollowing(
        lamp, {0, fd == 1, ls == 1}, [] {}, [] {});
}

void showEfisLamps(const EfisLamps& lamps) {
    output_EFIS[efis::fd] = lamps.fd;
    output_EFIS[efis::ls] = lamps.ls;
    output_EFIS[efis::cstr] = lamps.cstr;
    output_EFIS[efis::wpt] = lamps.wpt;
    output_EFIS[efis::vord] = lamps.vord;
    output_EFIS[efis::ndb] = lamps.ndb;
    output_EFIS[efis::arpt] = lamps.arpt;
}
