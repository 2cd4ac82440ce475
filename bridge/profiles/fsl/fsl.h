// The FSLabs profile (profile 5): its dispatch routine and burst, its set-up, its loop step with
// the FSLabs code table, its two mapping steps into the FCU and EFIS records, and the knob
// re-synchronisation that the display sender runs after the user lets go of a knob.  The
// read-backs it works on are in fsl_values.h.  Simulator worker only.
#pragma once

#include "bridge/profiles/fsl/fsl_values.h"
#include "bridge/profiles/kit/profile.h"
#include "platform/simconnect.h"

// The FSLabs row of the profile table.
extern const Profile fslProfile;

// Every FSLabs read-back back at its program-start value (for the tests).
void fslStartState();

// Set-up: the FSLabs limits, every window on.
void FSL_init();

// Dispatch routine: the dispatcher core (no title test) plus the FSLabs read-backs.
void dispatchRoutineFSL(SIMCONNECT_RECV* pData, DWORD cbData, void* pContext);

// Loop step: the profile frame around the FSLabs code table.
void loop_FSL();

// Mapping of the FCU read-backs into `output`, with the one-shot FD/LS sync of the EXPED key.
void process_FSL(int speed, int altitude, int heading, int vs, int machMode, int speedDot,
                 int speedDash, int headingDot, int headingDash, int altitudeDot, int vsState,
                 int trkMode, int ap1, int ap2, int athr, int loc, int exped, int appr, int fd1,
                 int fd2, int ls1, int ls2, int altStep, int lightsTest);

// Mapping of one EFIS side (the first officer's when the panel drives only that side, else the
// captain's) into `output_EFIS`; side 1's values, then side 2's.
void process_FSL_EFIS(int baro, int baroMode, int baroUnit, int baroStd, int cstr, int wpt,
                      int vord, int ndb, int arpt, int fd, int ls, int baro2, int baroMode2,
                      int baroUnit2, int baroStd2, int cstr2, int wpt2, int vord2, int ndb2,
                      int arpt2, int fd2, int ls2);

// The FSLabs mapping steps of one pass, FCU first, with the stored read-backs.
void map_FSL();

// EFIS side sync (the row's `efisSync`): where the first officer's side differs from the
// captain's, its FD and LS keys (by lamp), the baro STD, unit and mode, the baro setting in
// single steps, and one map filter key per call.
void efisBothFsl();

// Knob re-synchronisation, after the last knob input: the aircraft's FCU (or baro) is stepped
// onto the panel's knob value by single INC or DEC events, when it is 1 to 9 steps away.
void FSL_brute_force();
