// The iniBuilds state: the four altimeter settings from the simulator and the companion
// add-on's values of the iniBuilds FCU, of both EFIS panels (the captain's named EFIS, the first
// officer's ECAM), of the ND selector and of the A350's VOR switches, as the iniBuilds dispatch
// routine last stored them.  The selected speed (A320v2_SPD) is the dispatcher core's
// (dispatch_core.h) and the managed-speed preset (A320v2_SPD_dash_update) the display sender's
// (display_sender.h), which this routine also writes.  Zero at start, never reset: each keeps
// its last value across profile changes and sessions.  Simulator worker only.
#pragma once

// Altimeter settings of both sides.
inline float INI_EFIS_BARO_HPA = 0; // captain, hPa
inline float INI_EFIS_BARO_HG = 0;  // captain, inHg
inline float INI_ECAM_BARO_HPA = 0; // first officer, hPa
inline float INI_ECAM_BARO_HG = 0;  // first officer, inHg

// FCU (1 = on unless said).
inline int A320v2_ISINMACH = 0;   // the speed window in Mach
inline int A320v2_MANAGEDSPD = 0; // the speed managed
inline int A320v2_HDG = 0;        // selected heading, degrees
inline int A320v2_HDGTRK = 0;     // 1 = TRK/FPA, else HDG/V/S
inline int A320v2_ALT = 0;        // selected altitude, feet
inline int A320v2_ALTINC = 0;     // ALT knob step: 1 = 1000 ft, else 100 ft
inline int A320v2_VS = 0;         // selected V/S, ft/min
inline float A320v2_FPA = 0;      // selected flight-path angle, degrees
inline int A320v2_AP1 = 0;
inline int A320v2_AP2 = 0;
inline int A320v2_ATHR = 0; // non-zero = on
inline int A320v2_LOC = 0;
inline int A320v2_EXPED = 0;
inline int A320v2_APPR = 0;
inline int A320v2_FD1 = 0;
inline int A320v2_FD2 = 0;
inline int A320v2_LS1 = 0;
inline int A320v2_LS2 = 0;
inline int A320v2_TRK = 0;       // selected track, degrees
inline int A320v2_HDGDASH = 0;   // the heading window dashed
inline int A320v2_ANNLT = 0;     // annunciator light switch position
inline float A320v2_SPDDASH = 0; // the speed window dashed (1)
inline int A320v2_SPDDOT = 0;
inline int A320v2_HDGDOT = 0;
inline int A320v2_ALTDOT = 0;
// V/S window: 0 value, 1 dashed, 2 value shown with the window off, 3 blank.
inline int A320v2_VSDASH = 0;

// Captain's EFIS panel.
inline int INI_EFIS_CSTR = 0;
inline int INI_EFIS_WPT = 0;
inline int INI_EFIS_VORD = 0;
inline int INI_EFIS_NDB = 0;
inline int INI_EFIS_ARPT = 0;
inline int INI_EFIS_BAROMODE = 0; // 3 = STD
inline int INI_EFIS_NDMODE = 0;
inline int INI_EFIS_NDRANGE = 0; // A350: 0 to 4 zoom ranges, 5 to 10 normal ranges
inline int INI_EFIS_NAVAID1 = 0; // 0, 1, 2
inline int INI_EFIS_NAVAID2 = 0;
inline int INI_EFIS_HGHPA = 0; // 0 inHg, 1 hPa

// First officer's EFIS panel, the same values.
inline int INI_ECAM_CSTR = 0;
inline int INI_ECAM_WPT = 0;
inline int INI_ECAM_VORD = 0;
inline int INI_ECAM_NDB = 0;
inline int INI_ECAM_ARPT = 0;
inline int INI_ECAM_BAROMODE = 0;
inline int INI_ECAM_NDMODE = 0;
inline int INI_ECAM_NDRANGE = 0;
inline int INI_ECAM_NAVAID1 = 0;
inline int INI_ECAM_NAVAID2 = 0;
inline int INI_ECAM_HGHPA = 0;

// The ND selector that the alternate selector option drives (0, 1, 2); the add-on writes it
// unasked (no read request of this profile names it).
inline int INI_ND = 0;
// The lamp the EXPED key shows as EXPED on the Beluga XL, the A330 and the A350.
inline int INI_BEL_ALT = 0;
// A350 VOR switches (1 = on): captain's VOR 1 and 2, first officer's VOR 1 and 2.
inline int INI_VOR1_CP_OUT = 0;
inline int INI_VOR2_CP_OUT = 0;
inline int INI_VOR1_FO_OUT = 0;
inline int INI_VOR2_FO_OUT = 0;
