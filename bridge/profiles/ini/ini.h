// The iniBuilds profile (profile 4): the iniBuilds A350, Beluga XL, A330 family and A320-class
// aircraft.  It owns its dispatch routine and burst, its set-up, its loop step with the one
// iniBuilds code table (FCU keys and knobs, which send absolute values predicted from the
// display sender's knob caches where the panel gives none, and the EFIS and ND controls with
// the A350's ND zoom), its two mapping steps and its row.  The values it stores are in
// ini_values.h.  Simulator worker only.
#pragma once

#include "bridge/profiles/ini/ini_values.h"
#include "bridge/profiles/kit/profile.h"
#include "platform/simconnect.h"

#include <cstdint>

// The iniBuilds row of the profile table.
extern const Profile iniProfile;

// The A350's ND zoom: 1 while the panel's ND mode selector is at its sixth position, when the
// range selector picks zoom ranges; the normal range to restore when the zoom ends; the range
// last sent.  The row's reset leaves the zoom on every change to the profile.
extern int ZOOM;
extern int prev_INI_range;
extern int temp_INI_range;

// Every iniBuilds value and the zoom state back to their program-start values (for the tests).
void iniStartState();

// Set-up: the iniBuilds limits, with the wide label on the A350.
void INI_init();

// Dispatch routine: the dispatcher core plus the iniBuilds values.
void dispatchRoutineINI(SIMCONNECT_RECV* pData, DWORD cbData, void* pContext);

// Loop step: the profile frame around the iniBuilds code table.
void loop_INI();

// Mapping of the FCU values into `output`, with the corrective events for values the panel
// cannot show and the first officer's FD or LS brought in line with the EXPED key's function.
void process_INI(float spd, int isinmach, int managedspd, int hdg, int trk, int hdgtrk, int alt,
                 int altdot, int altinc, int vs, float fpa, int ap1, int ap2, int athr, int loc,
                 int exped, int appr, int fd1, int fd2, int ls1, int ls2, int hdgdash, int vsdash,
                 float spddash, float hdgdot, int annlt, float preset, int ini_spddot, int ALT_LED);

// Mapping of one EFIS side (the first officer's when the panel drives only that side, else the
// captain's) into `output_EFIS`: the captain's eleven values, the first officer's, the FD and LS
// of both sides, then the four altimeter settings.
void process_ini_efis(int cstr, int wpt, int vord, int ndb, int arpt, int baromode, int hghpa,
                      int cstr2, int wpt2, int vord2, int ndb2, int arpt2, int baromode2,
                      int hghpa2, int fd1, int fd2, int ls1, int ls2, float baroHg, float baroHpa,
                      float baroHg2, float baroHpa2);

// The iniBuilds mapping steps of one pass, FCU first, with the stored values.
void map_INI();

// EFIS side sync (the row's `efisSync`): the add-on's sync event, both altimeters set to the
// panel's baro when they differ, the first officer's FD (not on the A350, whose FD serves both
// sides) and LS switched to the captain's.
void efisBothIni();

// The aircraft's baro setting for a panel baro value (inHg x100 above 1500, else hPa): hPa x16.
std::int32_t iniBaroSixteenths(float value);

// The handlers of the EFIS and ND rows of the code table (ini_efis_input.cpp).
namespace ini {
bool isA350();
void fdKey(int code);
void lsKey(int code);
void ndMode(int code);
void ndModeSixth(int code);
void ndRange(int code);
void navaid(int code);
void baroKnob(int code);
void ndModeSixthReport(int code);
void ndRangeReport(int code);
void navaidReport(int code);
} // namespace ini
