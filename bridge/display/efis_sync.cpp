#include "bridge/display/efis_sync.h"

#include "bridge/panel/panel_link.h"

void EFIS_both(void (*familySync)()) {
    if (EFIS_connected.load() == 1 && familySync != nullptr) familySync();
}

void ND_sync(int) {}
