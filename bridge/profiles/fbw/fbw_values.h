// The FlyByWire state: what the two dispatch routines last stored from the simulator and the
// companion add-on (the classic variant's six simulator variables and add-on areas, the new
// variant's per-side EFIS and FCU areas), the A380 VV sync latch and the A380 ND zoom state.
// Zero at start, never reset: each keeps its last value across profile changes, variant
// changes and sessions.  Simulator worker only.
#pragma once

// ---- classic: simulator variables (the new routine does not store these) ----------------
inline float ALT_FBW = 0;           // selected altitude, feet
inline int ISINMACH_FBW = 0;        // 1 = the speed target is a Mach number
inline int FD_FBW = 0;              // captain's flight director on
inline int FD2_FBW = 0;             // first officer's flight director on
inline float FBW_EFIS_BARO_HPA = 0; // baro setting, hPa
inline float FBW_EFIS_BARO_HG = 0;  // baro setting, inHg

// ---- classic: add-on areas (both routines store them) ------------------------------------
inline float SPD_FBW = 0; // knots, or Mach when below 1; -1 = no selected speed
inline float HDG_FBW = 0; // degrees; -1 = no selected heading
inline float VS_FBW = 0;  // ft/min
inline float FPA_FBW = 0; // degrees
inline int AP1_FBW = 0;
inline int AP2_FBW = 0;
inline int TRK_FBW = 0; // 1 = TRK/FPA, 0 = HDG/V-S
inline int ATHR_FBW = 0;
inline int LOC_FBW = 0;
inline int APPR_FBW = 0;
inline int EXPED_FBW = 0;
inline int SPDDASH_FBW = 0;
inline int SPDDOT_FBW = 0;
inline int HDGDASH_FBW = 0;
inline int HDGDOT_FBW = 0;
inline int ALTDOT_FBW = 0;
inline int VSDASH_FBW = 0;
inline int ALTINC_FBW = 0; // altitude knob step, 100 or 1000
inline int LS_FBW = 0;     // captain's LS
inline int LS2_FBW = 0;    // first officer's LS
inline int ANN_FBW = 0;    // annunciator light switch: 0 = lights test
// Captain's EFIS panel.
inline int EFIS_BAROMODE_FBW = 0;     // 2 = STD
inline int EFIS_BAROSELECTOR_FBW = 0; // 0 inHg, 1 hPa
inline int EFIS_NDFILTER_FBW = 0;
inline int EFIS_NDMODE_FBW = 0;
inline int EFIS_NDRANGE_FBW = 0;
inline int EFIS_NAVAID_1_FBW = 0;
inline int EFIS_NAVAID_2_FBW = 0;
// First officer's EFIS panel.
inline int FBW_ECAM_NDFILTER = 0;
inline int FBW_ECAM_NDMODE = 0;
inline int FBW_ECAM_NDRANGE = 0;
inline int FBW_ECAM_NAVAID_1 = 0;
inline int FBW_ECAM_NAVAID_2 = 0;
inline int FBW_ND = 0; // the add-on's ND selector function as last set
// A380.
inline int FBW_VV1 = 0;
inline int FBW_VV2 = 0;
inline int FBW_A380_LS_CAPT = 0;
inline int FBW_A380_CSTR_CAPT = 0;
inline int FBW_A380_ARPT_CAPT = 0;
inline int FBW_A380_NDFILTER_CAPT = 0; // 0 none, 1 WPT, 2 VOR.D, 3 NDB
inline int FBW_A380_LS_FO = 0;
inline int FBW_A380_CSTR_FO = 0;
inline int FBW_A380_ARPT_FO = 0;
inline int FBW_A380_NDFILTER_FO = 0;

// ---- new: per-side EFIS areas (L captain, R first officer) -------------------------------
inline float FBW_EFIS_L_BARO = 0; // hPa when above 100, else inHg
inline float FBW_EFIS_R_BARO = 0;
// The two sides' baro settings in hPa x16, as the side sync last compared them.
inline int EFIS_L_BARO_FBW = 0;
inline int EFIS_R_BARO_FBW = 0;
inline int FBW_EFIS_L_BAROMODE = 0; // 1 and 2 show a number, anything else is STD
inline int FBW_EFIS_R_BAROMODE = 0;
inline int FBW_EFIS_L_HGHPA = 0; // 1 hPa, 2 inHg
inline int FBW_EFIS_R_HGHPA = 0;
inline int FBW_EFIS_L_LS = 0;
inline int FBW_EFIS_R_LS = 0;
inline int FBW_EFIS_L_FD = 0;
inline int FBW_EFIS_R_FD = 0;
inline int FBW_EFIS_L_CSTR = 0;
inline int FBW_EFIS_R_CSTR = 0;
inline int FBW_EFIS_L_VOR = 0;
inline int FBW_EFIS_R_VOR = 0;
inline int FBW_EFIS_L_WPT = 0;
inline int FBW_EFIS_R_WPT = 0;
inline int FBW_EFIS_L_NDB = 0;
inline int FBW_EFIS_R_NDB = 0;
inline int FBW_EFIS_L_ARPT = 0;
inline int FBW_EFIS_R_ARPT = 0;
inline int FBW_EFIS_L_NDMODE = 0;
inline int FBW_EFIS_R_NDMODE = 0;
inline int FBW_EFIS_L_NDRANGE = 0;
inline int FBW_EFIS_R_NDRANGE = 0;
inline int FBW_EFIS_L_NAVAID1 = 0;
inline int FBW_EFIS_R_NAVAID1 = 0;
inline int FBW_EFIS_L_NAVAID2 = 0;
inline int FBW_EFIS_R_NAVAID2 = 0;

// ---- new: FCU areas ----------------------------------------------------------------------
inline float FBW_FCU_SPD = 0; // knots, or Mach when below 1
inline int FBW_FCU_SPD_DASH = 0;
inline int FBW_FCU_SPD_DOT = 0;
inline float FBW_FCU_HDG = 0;
inline int FBW_FCU_HDG_DASH = 0;
inline int FBW_FCU_HDG_DOT = 0;
inline float FBW_FCU_ALT = 0;
inline int FBW_FCU_ALT_INC = 0; // 1 = 1000 ft steps, otherwise 100 ft
inline int FBW_FCU_ALT_DOT = 0;
inline float FBW_FCU_VS = 0; // ft/min in HDG/V-S mode, FPA degrees in TRK/FPA mode
inline int FBW_FCU_VS_DASH = 0;
inline int FBW_FCU_LOC = 0;
inline int FBW_FCU_EXPED = 0;
inline int FBW_FCU_APPR = 0;
inline int FBW_FCU_AP1 = 0;
inline int FBW_FCU_AP2 = 0;
inline int FBW_FCU_ATHR = 0;
inline int FBW_FCU_SPD_MACH = 0; // non-zero = Mach
inline int FBW_FCU_HDG_TRK = 0;  // 1 = TRK/FPA, 0 = HDG/V-S

// 1 after the A380's second VV switch was set to the first's, 0 again once they agree (the FD
// and LS latches are shared with another family: kit/sync_latches.h).
inline int FBW_VV_SYNC = 0;

// The A380 ND zoom, shared by both loop steps and never reset, so a zoom left engaged on the
// A380 is left cleanly on the next FlyByWire aircraft: engaged (the sixth ND mode position),
// the zoom level the range knob selects (0 to 4), and the range to restore (1 to 6).
inline int FBW_ZOOM = 0;
inline int FBW_OANS = 0;
inline int FBW_RANGE = 0;
