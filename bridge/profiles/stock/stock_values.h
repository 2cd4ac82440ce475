// Values the stock profile's dispatch routine stores from the simulator's own autopilot
// variables and the companion add-on's answers.  Zero at start, never reset: each keeps its last
// received value across profile changes and sessions.  Simulator worker only.
#pragma once

// Simulator variables, as the dispatch routine last received them.
inline float SPD_STOCK = 0;           // knots
inline float MACH_STOCK = 0;          // Mach
inline float HDG_STOCK = 0;           // degrees
inline float ALT_STOCK = 0;           // feet
inline float VS_STOCK = 0;            // ft/min
inline float STOCK_EFIS_BARO_HPA = 0; // hPa
inline float STOCK_EFIS_BARO_HG = 0;  // inHg
inline int APPR_STOCK = 0;
inline int GLI_STOCK = 0;
inline int ALTDOT_STOCK = 0;
inline int SPDDOT_STOCK = 0;
inline int HDGDOT_STOCK = 0;
inline int ISINMACH_STOCK = 0;
inline int ATHR_STOCK = 0;
inline int FD_STOCK = 0;
// 1 when the aircraft title names the A340 (the LVFR A340 has no ND zoom).
inline int LVFR_340 = 0;

// Companion add-on answers.
inline int AP1_STOCK = 0;
inline int AP2_STOCK = 0;
inline int TRK_STOCK = 0;
inline int ALTINC_STOCK = 0; // altitude knob step, 100 or 1000
inline int SPDDASH_STOCK = 0;
inline int HDGDASH_STOCK = 0;
inline int VSDASH_STOCK = 0;
inline int LS_STOCK = 0;
inline float STOCK_EFIS_BARO_STD = 0;   // baro mode, 2 = STD
inline float STOCK_EFIS_BARO_HGHPA = 0; // 0 inHg, 1 hPa
inline int STOCK_EFIS_CSTR = 0;
inline int STOCK_EFIS_WPT = 0;
inline int STOCK_EFIS_ARPT = 0;
inline int STOCK_EFIS_VORD = 0;
inline int STOCK_EFIS_NDB = 0;
inline int STOCK_EFIS_NDMODE = 0;
inline int STOCK_EFIS_NDRANGE = 0;
inline int STOCK_EFIS_NAVAID_1 = 0;
inline int STOCK_EFIS_NAVAID_2 = 0;
inline int STOCK_ECAM_NAVAID_1 = 0;
inline int STOCK_ECAM_NAVAID_2 = 0;
