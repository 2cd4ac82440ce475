// The panel's input: what the port has brought (`recvstr`), the text not yet handled
// (`inDataBuffer`), the first complete message split off it (`split`), and the knob
// values current firmware reports with each turn.  A panel message is a decimal
// input code, optionally "," and a value, then ";".
//
// Everything here belongs to the simulator worker and is called from it only:
// Indata, then process, then (by the profile frame) takeMessage, once a pass.
//
// When a read would push the buffer past its 2559 characters, the oldest complete
// messages are dropped until it fits; a buffer that then still holds only one
// unfinished fragment that long (noise, no message is near that size) is emptied.
// A complete message is never cut.
#pragma once

extern char recvstr[256];       // the latest read, NUL-terminated
extern char inDataBuffer[2560]; // text not yet handled, at most 2559 characters
extern char* split;             // code text of the first complete message, or null
extern int LLH;                 // the last code that counts as user input
extern int NEW_FIRMWARE;        // 1 once a knob message has carried a value

// Knob values, as the panel last reported them.
extern float HDG_value;  // degrees
extern float SPD_value;  // knots, or Mach x100 in Mach mode
extern float ALT_value;  // feet
extern float VS_value;   // ft/min, or degrees x1000 in FPA mode
extern float baro_value; // inHg x100 or hPa

// 1 while the last knob message carried a value (none for the altitude knob).
extern int HDG_value_dash;
extern int SPD_value_dash;
extern int VS_value_dash;
extern int BARO_value_dash;
// 1 once that knob has carried a value.
extern int hdg_initial_brute;
extern int spd_initial_brute;
extern int alt_initial_brute;
extern int vs_initial_brute;
extern int baro_initial_brute;

// Reads what the panel's port holds, without waiting, and appends it to the buffer
// (up to the first zero byte of the read).  Text left from a link that has gone since
// (panelLinksOpened) is dropped first: a new link's input starts afresh.
void Indata();

// Appends `recvstr` to the buffer under the overflow rule above (Indata's second half).
void appendReceived();

// Splits off the first complete message: feeds it to value_feedback and points
// `split` at its code text (valid until the next process); null when no ";" has
// arrived.  Removes nothing.
void process();

// Reads one message text (without its ";"): updates LLH, NEW_FIRMWARE, the knob
// values and their flags.  `comma` is ",".
void value_feedback(char* str, const char* comma);

// Removes the first message, up to and including its ";", from the buffer.
void dropFirstMessage();

// True for the codes of the EFIS module (61-89, 94, 95, 101-104, 950-989 but 956 and 957).
bool isEfisCode(int code);

// Takes the message that process split off: removes it from the buffer and returns its code.
// A build date the panel reports is kept in `builddate` (panel_link.h); with `efisFilter`, an
// EFIS module code while the module is absent comes back as 0 (dropped).
int takeMessage(bool efisFilter);
