// What the window thread does on the panel link: the first discovery when the main page is
// first shown, and the shutdown sequence that leaves the panel dark.  Both hold the panel
// link lock for their whole work.  Window thread only.
#pragma once

// Closes a port left open, runs the discovery and stores its result in connectedPort and
// the EFIS module state in EFIS_connected.
void firstPanelDiscovery();

// Only while the panel is connected, and once: clears hardwareconnected, turns every display
// and lamp off ("g," "p," "u," "l," "r," "e," "t," "c,") and closes the link ("<,").
void panelShutdownSequence();
