#include "bridge/app/panel_control.h"

#include "bridge/app/supervision.h"

// The serial link joins here when it is built; until then no panel is ever found, so the
// shutdown sequence has nothing to send.
void firstPanelDiscovery() {
    EFIS_connected = 0;
    connectedPort = 0;
}

void panelShutdownSequence() {
    hardwareconnected.exchange(0);
}
