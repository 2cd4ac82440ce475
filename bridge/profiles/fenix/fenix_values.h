// The Fenix state: the companion add-on's read-backs of the Fenix FCU, of both EFIS panels and
// of the ND selector, as the Fenix dispatch routine last stored them (the selected altitude,
// FENIX_ALT, is stored by the dispatcher core, dispatch_core.h), and the one-shot latches of the
// first officer's FD and LS that the mapping and the EFIS side sync share.  Zero at start (the
// window states blank), never reset: each keeps its last value across profile changes and
// sessions.  Simulator worker only.
#pragma once

// FCU lights and modes (the add-on's own codes; 1 = on unless said).
inline int FENIX_LOC = 0;
inline int FENIX_HDGTRK = 0; // non-zero = TRK/FPA, 0 = HDG/V/S
inline int FENIX_EXPED = 0;
inline int FENIX_SPDDOT = 0;
inline int FENIX_ATHR = 0;
inline int FENIX_AP2 = 0;
inline int FENIX_HDGDOT = 0;
inline int FENIX_ALTDOT = 0;
inline int FENIX_APPR = 0;
inline int FENIX_SPDMACH = 0; // 1 = the speed window shows Mach
inline int FENIX_AP1 = 0;
inline int FENIX_LS1 = 0;
inline int FENIX_LS2 = 0;
inline int FENIX_FD1 = 0;
inline int FENIX_FD2 = 0;
inline int FENIX_ALLON = 0; // annunciator light switch, 2 = lights test

// FCU values.
inline float FENIX_SPD = 0;   // knots, or Mach x100 in Mach mode
inline float FENIX_HDG = 0;   // degrees
inline float FENIX_VS = 0;    // ft/min, or the flight-path angle in degrees x1000
inline int FENIX_ALT_INC = 0; // ALT knob step: 1 = 1000 ft, 0 = 100 ft
// Window states: 0 value shown, 1 dashed, any other value blank.  They start blank: until the
// aircraft has told them, a window shows nothing rather than a value of 0 (the profile may
// start before the add-on has answered, and a blank window must never be written).
inline constexpr int windowBlank = 2;
inline int FENIX_SPD_DASH = windowBlank;
inline int FENIX_HDG_DASH = windowBlank;
inline int FENIX_VS_DASH = windowBlank;

// Captain's EFIS panel.
inline float FENIX_EFIS_BARO_HG = 0;  // inHg (29.92 form)
inline float FENIX_EFIS_BARO_HPA = 0; // hPa
inline int FENIX_EFIS_BARO_STD = 0;   // 1 = value shown, anything else = STD
inline int FENIX_EFIS_BARO_MODE = 0;  // unit: 0 inHg, 1 hPa
inline int FENIX_EFIS_CSTR = 0;
inline int FENIX_EFIS_WPT = 0;
inline int FENIX_EFIS_ARPT = 0;
inline int FENIX_EFIS_VORD = 0;
inline int FENIX_EFIS_NDB = 0;
inline int FENIX_EFIS_NDMODE = 0;  // 0..4
inline int FENIX_EFIS_NDRANGE = 0; // 0..5
inline int FENIX_EFIS_NAVAID_1 = 0;
inline int FENIX_EFIS_NAVAID_2 = 0;

// First officer's EFIS panel, the same values.
inline float FENIX_ECAM_BARO_HG = 0;
inline float FENIX_ECAM_BARO_HPA = 0;
inline int FENIX_ECAM_BARO_STD = 0;
inline int FENIX_ECAM_BARO_MODE = 0;
inline int FENIX_ECAM_CSTR = 0;
inline int FENIX_ECAM_WPT = 0;
inline int FENIX_ECAM_ARPT = 0;
inline int FENIX_ECAM_VORD = 0;
inline int FENIX_ECAM_NDB = 0;
inline int FENIX_ECAM_NDMODE = 0;
inline int FENIX_ECAM_NDRANGE = 0;
inline int FENIX_ECAM_NAVAID_1 = 0;
inline int FENIX_ECAM_NAVAID_2 = 0;

// The add-on's ND selector state (0, 1 or 2), as its ND event last set it.
inline int FENIX_ND = 0;

// 1 once the first officer's FD (LS) was toggled because the two sides differed; 0 again once
// they agree.  The toggle goes out once per disagreement, whoever notices it first.
inline int FENIX_FD_SYNC = 0;
inline int FENIX_LS_SYNC = 0;
