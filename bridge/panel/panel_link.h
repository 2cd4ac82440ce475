// The panel link: the panel's port handle `p1`, the lock that guards it, the link state
// the workers share, and one sender per panel command.  A command is one command character, then
// for value commands the value in decimal, then ","; each goes out in one write.
//
// Every sender, read and close of `p1` takes `panelLinkLock`, so senders may be
// called from any thread.  It is recursive because discovery's callers hold it from
// the close of the old link until discovery returns.  Senders never report: a
// command on a closed link or a gone device is lost quietly.  A value whose text
// would be longer than its command allows is not sent at all (the panel keeps what
// it shows), so nothing outside the protocol reaches the panel.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/win_serial.h"

// The panel's open port, or null.  Only discovery sets it; closeSerial clears it.
extern HANDLE p1;
extern std::recursive_mutex panelLinkLock;
// How many links discovery has opened (under the lock): what one link brought is never read as
// the start of what the next one brings.
extern std::atomic<std::uint32_t> panelLinksOpened;

// The link state, kept by the panel supervision worker and fed by the panel's answers that
// the profiles' loop steps take (panel_input.h); atomic 32-bit integers, any thread.
// Passes since the panel last answered the check; 2 asks for a re-scan.  Increased with an
// atomic add (the simulator worker clears it concurrently).
extern std::atomic<std::int32_t> hardwarecheckfail;
// The last discovery result: a COM port number 1 to 256, 600, 700 or 0.
extern std::atomic<std::int32_t> connectedPort;
// 1 while the panel's port is open and in use.
extern std::atomic<std::int32_t> hardwareconnected;
// 1 while the panel reports an EFIS module.
extern std::atomic<std::int32_t> EFIS_connected;
// The firmware's build date yyyymmdd; 0 not yet reported, 1 once handled.
extern std::atomic<std::int32_t> builddate;

// Fixed commands.
void sendCheckHardware();   // "C," the panel answers 901, then 956 or 957
void sendbuilddate();       // "9," the panel answers its firmware build date
void sendALTINCDETECT();    // "6," altitude-step detect request
void sendMSFSdef();         // "8," set-up for the simulator's default aircraft
void sendMSFSdefn();        // "7," set-up for every other aircraft
void sendaltround();        // "&," altitude rounding
void sendaltroundn();       // "^," counterpart of "&,"
void sendALLon();           // "N," all lights and segments on
void sendLCDOff();          // "g," all displays off
void resetall_FCU();        // "c," reset all
void sendAP1On();           // "P,"
void sendAP1Off();          // "p,"
void sendAP2On();           // "U,"
void sendAP2Off();          // "u,"
void sendATOn();            // "T,"
void sendATOff();           // "t,"
void sendLocOn();           // "L,"
void sendLocOff();          // "l,"
void sendExpdOn();          // "E,"
void sendExpdOff();         // "e,"
void sendApprOn();          // "R,"
void sendApprOff();         // "r,"
void sendHeadingDashed();   // "h,"
void sendHeadingManaged();  // "m," heading managed dot on
void sendHeadingSelected(); // "s," heading managed dot off
void sendSpeedDashed();     // "d,"
void sendSpeedManaged();    // "z,"
void sendSpeedSelected();   // "x,"
void sendMachDashed();      // "D,"
void sendAltManaged();      // "a,"
void sendAltSelected();     // "q,"
void sendVSDashed();        // "v,"
void sendFPADashed();       // "f,"
void sendheadingenable();   // "O,"
void sendheadingdisable();  // "o,"
void sendspeedenable();     // "I,"
void sendspeeddisable();    // "i,"
void sendaltenable();       // "Y,"
void sendaltdisable();      // "y,"
void sendvsenable();        // "W,"
void sendvsdisable();       // "w,"

// FCU window values.
void sendHeading(int value); // "H%ld," 360 goes out as 0
void sendSpeed(int value);   // "S%ld," knots
void sendMach(int value);    // "M%ld," Mach x100
void sendAlt(int value);     // "A%ld," feet; a negative value sends nothing
void sendVS(int value);      // "V%ld," ft/min
void sendFPA(int value);     // "F%ld," degrees x1000
void sendaltinc(int value);  // "B%ld," altitude knob step, 100 or 1000

// EFIS module.
void sendEFISFDOn(int value);    // "5%ld,"
void sendEFISLSOn(int value);    // "4%ld,"
void sendEFISCSTROn(int value);  // "3%ld,"
void sendEFISWPTOn(int value);   // "2%ld,"
void sendEFISVORDOn(int value);  // "1%ld,"
void sendEFISNDBOn(int value);   // "0%ld,"
void sendEFISARPTOn(int value);  // "!%ld,"
void sendBAROMODE(int value);    // "@%ld," 2 = STD
void sendBARO_HG(int value);     // "_%ld," inHg x100
void sendBARO_hPa(int value);    // "#%ld," hPa
void sendBARO_enable(int value); // "{%ld," baro number shown 1, hidden 0

// Limits, sent by the profile set-ups.
void sendspeedlimit(int value);  // "Q%ld,"
void sendspeedlimitm(int value); // "K%ld,"
void sendmachlimit(int value);   // "-%ld,"
void sendmachlimitm(int value);  // "+%ld,"
void sendaltlimit(int value);    // "n%ld,"
void sendaltlimitm(int value);   // "b%ld,"
void sendvslimit(int value);     // "[%ld,"
void sendvslimitm(int value);    // "]%ld,"
void sendfpalimit(int value);    // "Z%ld,"
void sendfpalimitm(int value);   // "X%ld,"
void sendBARO_maxhg(int value);  // "(%ld,"
void sendBARO_minhg(int value);  // "}%ld,"
void sendBARO_maxhpa(int value); // "=%ld,"
void sendBARO_minhpa(int value); // "$%ld,"

// The label mask: "%" and the four texts joined, then ","; at most 18 characters
// of text (a longer mask is not sent).  Null texts count as empty.
void labelsetting(const char* e, const char* b, const char* c, const char* d);

// Sends the link close "<,", closes `p1` and clears it.  Returns 0.
int closeSerial();
