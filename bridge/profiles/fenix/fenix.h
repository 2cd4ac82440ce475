// The Fenix profile (profile 3): its dispatch routine and burst, its set-up, its loop step with
// the Fenix code table, its two mapping steps into the blank-window record, and the knob
// re-synchronisation that the blank-window sender runs after the user lets go of a knob.
// The read-backs it works on are in fenix_values.h.  Simulator worker only.
#pragma once

#include "bridge/profiles/fenix/fenix_values.h"
#include "bridge/profiles/kit/profile.h"
#include "platform/simconnect.h"

// The Fenix row of the profile table.
extern const Profile fenixProfile;

// 1 after the event for a V/S (or FPA) read-back above (below) the panel's range was sent;
// 0 again once the read-back is back in range.  One event per excursion.
extern int update_vs;
extern int update_vs2;

// Every Fenix read-back and latch back at its program-start value (for the tests).
void fenixStartState();

// Set-up: the Fenix limits, the windows blank but the altitude's.
void fenix_init();

// Dispatch routine: the dispatcher core plus the Fenix read-backs.
void dispatchRoutinefenix(SIMCONNECT_RECV* pData, DWORD cbData, void* pContext);

// Loop step: the profile frame around the Fenix code table.
void loop_fenix();

// Mapping of one EFIS side (the first officer's when the panel drives only that side, else
// the captain's) into `output_EFIS`.
void process_fenix_efis(float baroHg, float baroHpa, int baroStd, int baroUnit, int cstr, int wpt,
                        int arpt, int vord, int ndb, int fd1, int ls1, int fd2, int ls2,
                        float baroHg2, float baroHpa2, int baroStd2, int baroUnit2, int cstr2,
                        int wpt2, int arpt2, int vord2, int ndb2);

// Mapping of the FCU read-backs into `blankLCDoutput`, with the corrective events for
// read-backs outside the panel's range and the one-shot FD/LS sync of the EXPED key.
void process_fenix(float speed, float heading, float altitude, float vs, int speedDash,
                   int headingDash, int vsDash, int altStep, int speedDot, int headingDot,
                   int altitudeDot, int machMode, int trkMode, int ap1, int ap2, int athr, int loc,
                   int exped, int ls1, int ls2, int fd1, int fd2, int appr, int annunciator);

// The Fenix mapping steps of one pass, EFIS first, with the stored read-backs.
void map_fenix();

// EFIS side sync (the row's `efisSync`, which the blank-window sender's idle tasks run): the
// add-on's sync events, then the first officer's LS and FD toggled once per disagreement
// (the latches FENIX_LS_SYNC and FENIX_FD_SYNC, shared with the mapping).
void efisBothFenix();

// Knob re-synchronisation in correction window `status` (2, 3 or 4 after the last input): one
// update event carrying the whole difference between the panel's knob value and the aircraft's
// selection when it is under 20 steps; in window 3 a larger difference reopens the knob's send
// gate so that the panel takes the aircraft's value.  FCU knobs, then the baro knob.
void FENIX_brute_force(int status);
void FENIX_brute_force_EFIS(int status);
// Both, as the blank-window sender runs them in a correction window after a knob input.
void fenixKnobWindow(int window);
