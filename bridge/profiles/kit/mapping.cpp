#include "bridge/profiles/kit/mapping.h"

#include "bridge/options/options.h"

void expedLamp(std::int32_t& lamp, int fd, int ls) {
    switch (EXPEDSTATUS.load()) {
    case 0:
    case 3:
        lamp = 0;
        break;
    case 1:
        lamp = fd == 1;
        break;
    case 2:
        lamp = ls == 1;
        break;
    default:
        break;
    }
}
