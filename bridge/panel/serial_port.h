// The thin layer over the serial-port calls through which everything reaches a COM
// port: open by number, set the baud rate, write one command text, read what has
// arrived without waiting, close.  It keeps no state; every call takes the handle
// from its caller and may run on any thread (callers serialise use of a shared
// handle; the panel's handle under the panel link lock).
#pragma once

#include "platform/win_serial.h"

// Opens COM port `idx` exclusively with the open-time time-outs; null when the port
// is absent, held by another program or refuses its set-up.
HANDLE OpenPort(int idx);

// Closes the handle; the caller's copy is left as it is.
void ClosePort(HANDLE com_port);

// Sets the baud rate, leaving the other line settings as the driver has them.
BOOL SetPortBoudRate(HANDLE com_port, int rate);

// Writes the text (without its terminator) in one write, waiting at most 10 ms a byte plus
// 50 ms: the count written, or -1 when the write failed or timed out (then what the device
// has not taken yet is discarded).
int SendData(HANDLE com_port, const char* data1);

// Reads up to `len` bytes of what has arrived, without waiting, and NUL-terminates
// them in `data1` (which holds at least len + 1 bytes).  1 when bytes came, else 0
// with an empty string.
int ReciveData(HANDLE com_port, char* data1, int len);

// Reads the panel's port (p1) into the caller's 256-byte buffer; an empty string
// means nothing arrived.  Takes the panel link lock.
void receiveData(char* recvstr);
