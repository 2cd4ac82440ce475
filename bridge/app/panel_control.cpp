#include "bridge/app/panel_control.h"

#include "bridge/app/supervision.h"
#include "bridge/app/workers.h"
#include "bridge/panel/discovery.h"
#include "bridge/panel/panel_link.h"

#include <array>

namespace {

// Everything dark, in the order the panel expects before the link closes.
constexpr std::array<void (*)(), 8> kPanelOff{sendLCDOff,  sendAP1Off,  sendAP2Off, sendLocOff,
                                              sendApprOff, sendExpdOff, sendATOff,  resetall_FCU};

} // namespace

void firstPanelDiscovery() {
    // A re-scan under way when the program ends stops at once: the shutdown sequence waits
    // for the panel link lock that it holds.
    setDiscoveryStop(workersStopping);
    std::lock_guard lock(panelLinkLock);
    if (p1 != nullptr) closeSerial();
    EFIS_connected = 0;
    connectedPort = initSerial();
    EFIS_connected = return_efis();
}

void panelShutdownSequence() {
    std::lock_guard lock(panelLinkLock);
    // The close button, the tray's Quit and the closed event may all run it: only the first
    // finds the panel connected.
    if (hardwareconnected.exchange(0) != 1) return;
    if (p1 == nullptr) return;
    // What a stalled panel has not taken yet is moot now; dropped, it leaves room for the
    // commands that darken the panel once it reads again, and none of them waits.
    PurgeComm(p1, PURGE_TXABORT | PURGE_TXCLEAR);
    for (auto send : kPanelOff) send();
    closeSerial();
}
