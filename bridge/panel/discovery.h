// Panel discovery: probes COM1 to COM256 in rising order with the hardware check and
// keeps the first port whose panel answers 901 as `p1`.  Runs on the window thread
// (first discovery) or the supervision worker (re-discovery), never both at once; it
// holds the panel link lock throughout.
#pragma once

// The EFIS module state from the last discovery that saw 956 (1) or 957 (0).
extern int init_efis;

// Call with the link closed (closeSerial).  Returns the panel's COM port number (its
// port open in `p1`), else 600 when a panel with newer firmware answered, else 700
// when one with other firmware answered, else 0 (`p1` null).  Each port that opens
// costs two waits of 1000 ms.
int initSerial();

// `init_efis`, also printed on the diagnostic console.
int return_efis();

// Installs the program's "ending" question, asked during the probe's waits: once it says
// yes, the search stops within a few tens of milliseconds (the port under test closed,
// result 0, `p1` null), so that nobody waiting for the panel link lock waits for a whole
// search.  None by default: the waits are then whole.
void setDiscoveryStop(bool (*stopping)());
