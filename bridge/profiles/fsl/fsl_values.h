// The FSLabs state: the companion add-on's read-backs of the FSLabs FCU and of both EFIS panels
// (side 1 the captain's, side 2 the first officer's), as the FSLabs dispatch routine last stored
// them, truncated toward zero.  Zero at start, never reset: each keeps its last value across
// profile changes and sessions.  Read by the FSLabs loop step, mapping and re-synchronisation
// and by the EFIS side sync.  Simulator worker only.
#pragma once

// A light is a level the add-on publishes; it counts as lit from this level up.
inline constexpr int fslLitLevel = 45;
constexpr bool fslLit(int level) {
    return level >= fslLitLevel;
}

// FCU.
inline int FSL_FCU_SPD_OUT = 0;      // selected speed: knots, or Mach x100 in Mach mode
inline int FSL_FCU_SPD_MAN_OUT = 0;  // speed managed dot
inline int FSL_FCU_SPD_DASH_OUT = 0; // speed window dashed
inline int FSL_FCU_SPD_MACH_OUT = 0; // 1 = the speed window shows Mach
inline int FSL_FCU_HDG_OUT = 0;      // selected heading or track, degrees
inline int FSL_FCU_HDG_MAN_OUT = 0;  // heading managed dot
inline int FSL_FCU_HDG_DASH_OUT = 0; // heading window dashed
inline int FSL_FCU_ALT_OUT = 0;      // selected altitude, feet
inline int FSL_FCU_ALT_MAN_OUT = 0;  // altitude managed dot
inline int FSL_FCU_VS_OUT = 0;       // ft/min; in TRK/FPA mode the FPA in tenths of a degree
inline int FSL_FCU_VS_DASH_OUT = 0;  // V/S window state, coded as the record's `vsdash` slot
inline int FSL_FCU_VS_FPA_OUT = 0;   // 1 = TRK/FPA mode
inline int FSL_ANN_LT_OUT = 0;       // 1 = annunciator lights test
inline int FSL_FCU_AP1_OUT = 0;      // light levels
inline int FSL_FCU_AP2_OUT = 0;
inline int FSL_FCU_LOC_OUT = 0;
inline int FSL_FCU_ATHR_OUT = 0;
inline int FSL_FCU_EXPED_OUT = 0;
inline int FSL_FCU_APPR_OUT = 0;
inline int FSL_FCU_ALT_INC_OUT = 0; // ALT knob step: 0 = 100 ft, 10 = 1000 ft

// The ALT step read-back in 1000-ft steps.
inline constexpr int fslAltStep1000 = 10;
// The baro unit read-back of inHg; any other value is hPa.
inline constexpr int fslUnitInHg = 1;

// Captain's EFIS panel (side 1).
inline int FSL_EFIS_1_BARO_OUT = 0;      // inHg x100 or whole hPa
inline int FSL_EFIS_1_BARO_UNIT_OUT = 0; // 1 = inHg, anything else hPa
inline int FSL_EFIS_1_BARO_STD_OUT = 0;  // 1 = STD
inline int FSL_EFIS_1_BARO_MODE_OUT = 0; // baro mode shown when not STD
inline int FSL_EFIS_1_CSTR_OUT = 0;      // light levels
inline int FSL_EFIS_1_WPT_OUT = 0;
inline int FSL_EFIS_1_VORD_OUT = 0;
inline int FSL_EFIS_1_NDB_OUT = 0;
inline int FSL_EFIS_1_ARPT_OUT = 0;
inline int FSL_EFIS_1_FD_OUT = 0;
inline int FSL_EFIS_1_LS_OUT = 0;
inline int FSL_EFIS_1_RANGE_OUT = 0; // ND range: 0, 10, ... 50
inline int FSL_EFIS_1_MODE_OUT = 0;  // ND mode: 0, 10, ... 40
inline int FSL_EFIS_1_ADF1_OUT = 0;  // NAVAID switches: 0, 10, 20
inline int FSL_EFIS_1_ADF2_OUT = 0;

// First officer's EFIS panel (side 2), the same values.
inline int FSL_EFIS_2_BARO_OUT = 0;
inline int FSL_EFIS_2_BARO_UNIT_OUT = 0;
inline int FSL_EFIS_2_BARO_STD_OUT = 0;
inline int FSL_EFIS_2_BARO_MODE_OUT = 0;
inline int FSL_EFIS_2_CSTR_OUT = 0;
inline int FSL_EFIS_2_WPT_OUT = 0;
inline int FSL_EFIS_2_VORD_OUT = 0;
inline int FSL_EFIS_2_NDB_OUT = 0;
inline int FSL_EFIS_2_ARPT_OUT = 0;
inline int FSL_EFIS_2_FD_OUT = 0;
inline int FSL_EFIS_2_LS_OUT = 0;
inline int FSL_EFIS_2_RANGE_OUT = 0;
inline int FSL_EFIS_2_MODE_OUT = 0;
inline int FSL_EFIS_2_ADF1_OUT = 0;
inline int FSL_EFIS_2_ADF2_OUT = 0;
