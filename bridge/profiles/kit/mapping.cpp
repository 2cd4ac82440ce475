#include "bridge/profiles/kit/mapping.h"

#include "bridge/options/options.h"

void expedLamp(std::int32_t& lamp, int fd, int ls) {
    expedLampFollowing(
        lamp, {0, fd == 1, ls == 1}, [] {}, [] {});
}
