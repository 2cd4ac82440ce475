// The FlyByWire family (profile 2): the FlyByWire A32NX and A380, the Headwind A330-900 and the
// other aircraft on the same systems, in two variants.  The classic variant speaks the add-on's
// older interface; the new one (a development A32NX build, a newer Headwind build:
// fbwNewVariant) reads per-side EFIS and FCU areas.  Both share the set-up; each has its
// dispatch routine, loop step and mapping steps, the new ones as the classic with their
// differences.  The state they work on is in fbw_values.h.  Simulator worker only.
#pragma once

#include "bridge/profiles/fbw/fbw_values.h"
#include "bridge/profiles/kit/profile.h"
#include "platform/simconnect.h"

// The FlyByWire row of the profile table: its variant picks the classic or the new steps for
// the pass.  Without the panel the classic loop step pumps every FlyByWire-family aircraft.
extern const Profile flyByWireProfile;
// The two variants' rows.
extern const Profile fbwClassicProfile;
extern const Profile fbwNewProfile;

// Every FlyByWire read-back, latch and the A380 zoom state back at its program-start value
// (for the tests).
void fbwStartState();

// Set-up: the family's limits, the new variant's wider baro range (chosen now) and the A380's
// wide label.
void fbw_init();

// Dispatch routines: the dispatcher core plus each variant's read-backs and burst.
void dispatchRoutinefbw(SIMCONNECT_RECV* pData, DWORD cbData, void* pContext);
void dispatchRoutinefbw_new(SIMCONNECT_RECV* pData, DWORD cbData, void* pContext);

// Loop steps: the profile frame around each variant's code table.
void loop_fbw();
void loop_fbw_new();

// Classic EFIS mapping into `output_EFIS`: the captain's baro on both sides, the flight
// director, landing system and map filters of the side the panel drives.
void process_fbw_EFIS(float baroHg, float barohPa, int baromode, int baroselector, int ndfilter,
                      int fd, int ls, int ECAM_NDFILTER, int FD2, int LS2, int a380_ls1,
                      int a380_ls2, int a380_CSTR, int a380_ARPT, int a380_CSTR_FO,
                      int a380_ARPT_FO, int a380_NDFILTER, int a380_NDFILTER_FO);

// Classic FCU mapping into `output`, with the one-shot side syncs of the EXPED key's function.
void process_fbw(float spd, float alt, float hdg, float vs, float fpa, int athr, int loc, int appr,
                 int isinmach, int altdot, int spddot, int hdgdot, int fd, int fd2, int ap1,
                 int ap2, int trk, int altinc, int spddash, int hdgdash, int vsdash, int ls,
                 int ls2, int ann, int exped, int a380_ls1, int a380_ls2, int vv1, int vv2);

// New EFIS mapping: the side the panel drives, its own baro, unit and mode codes.  The A380
// values are taken and not used (the A380 never runs this variant).
void process_fbw_EFIS_new(float BARO_L, int BAROMODE_L, int HGHPA_L, float BARO_R, int BAROMODE_R,
                          int HGHPA_R, int CSTR_L, int WPT_L, int VOR_L, int NDB_L, int ARPT_L,
                          int CSTR_R, int WPT_R, int VOR_R, int NDB_R, int ARPT_R, int fd, int ls,
                          int fd2, int ls2, int a380_ls1, int a380_ls2, int a380_CSTR,
                          int a380_ARPT, int a380_CSTR_FO, int a380_ARPT_FO, int a380_NDFILTER,
                          int a380_NDFILTER_FO);

// New FCU mapping: the classic rules without the mode interlocks and A380 rules, the step
// switch as a flag and the add-on's own sync events.
void process_fbw_new(float spd, float alt, float hdg, float vs, float fpa, int athr, int loc,
                     int appr, int isinmach, int altdot, int spddot, int hdgdot, int fd, int fd2,
                     int ap1, int ap2, int trk, int altinc, int spddash, int hdgdash, int vsdash,
                     int ls, int ls2, int ann, int exped, int a380_ls1, int a380_ls2, int vv1,
                     int vv2);

// EFIS side sync (the row's `efisSync`): the first officer's EFIS panel brought to the
// captain's by the add-on's sync events, the A380's first, then the new variant's (with the
// baro setting) or the classic one's.
void efisBothFbw();

// Each variant's mapping steps of one pass, EFIS first, with the stored read-backs.
void map_fbw();
void map_fbw_new();
