// The FSLabs commands of the companion add-on, named as the catalogue names them (the id is
// checked against the name at build time), and the family's EFIS side rule: the loop step,
// the mapping and the re-synchronisation send the same events.  Simulator worker only.
#pragma once

#include "bridge/profiles/fsl/fsl_values.h"
#include "bridge/profiles/kit/sides.h"
#include "bridge/sim/catalogues.h"

#include <cstdint>

namespace fsl {

namespace cat = sky::catalogue;

// FCU events.
inline constexpr int HDG_PUSH = cat::eventId(801, "EVENT_FSL_FCU_HDG_PUSH");
// Each constant pairs an id with its catalogue name, so change both together; the build-time check
// rejects a mismatched pair.
inline constexpr int HDG_PULL = cat::eventId(800, "EVENT_FSL_FCU_HDG_PULL");
// HDG_INC and HDG_DEC turn the knob by one step each. The loop step sends them for knob codes 3
// and 4, and the re-synchronisation repeats them to close a small gap.
inline constexpr int HDG_INC = cat::eventId(798, "EVENT_FSL_FCU_HDG_INC");
inline constexpr int HDG_DEC = cat::eventId(799, "EVENT_FSL_FCU_HDG_DEC");
inline constexpr int SPD_PUSH = cat::eventId(797, "EVENT_FSL_FCU_SPD_PUSH");
inline constexpr int SPD_PULL = cat::eventId(796, "EVENT_FSL_FCU_SPD_PULL");
inline constexpr int SPD_INC = cat::eventId(794, "EVENT_FSL_FCU_SPD_INC");
inline constexpr int SPD_DEC = cat::eventId(795, "EVENT_FSL_FCU_SPD_DEC");
inline constexpr int ALT_PUSH = cat::eventId(805, "EVENT_FSL_FCU_ALT_PUSH");
inline constexpr int ALT_PULL = cat::eventId(804, "EVENT_FSL_FCU_ALT_PULL");
inline constexpr int ALT_INC = cat::eventId(802, "EVENT_FSL_FCU_ALT_INC");
inline constexpr int ALT_DEC = cat::eventId(803, "EVENT_FSL_FCU_ALT_DEC");
inline constexpr int VS_PUSH = cat::eventId(809, "EVENT_FSL_FCU_VS_PUSH");
inline constexpr int VS_PULL = cat::eventId(808, "EVENT_FSL_FCU_VS_PULL");
inline constexpr int VS_INC = cat::eventId(806, "EVENT_FSL_FCU_VS_INC");
inline constexpr int VS_DEC = cat::eventId(807, "EVENT_FSL_FCU_VS_DEC");
inline constexpr int AP1 = cat::eventId(810, "EVENT_FSL_FCU_AP1");
inline constexpr int AP2 = cat::eventId(811, "EVENT_FSL_FCU_AP2");
inline constexpr int ATHR = cat::eventId(814, "EVENT_FSL_FCU_ATHR");
inline constexpr int LOC = cat::eventId(812, "EVENT_FSL_FCU_LOC");
// One of four functions of panel code 54: the EXPED key can send this event, press the FDs, press
// the LSs or send TOCONFIG.
inline constexpr int EXPED = cat::eventId(813, "EVENT_FSL_FCU_EXPED");
inline constexpr int APPR = cat::eventId(815, "EVENT_FSL_FCU_APPR");
inline constexpr int SPD_MACH = cat::eventId(816, "EVENT_FSL_FCU_SPD_MACH");
inline constexpr int TRK_FPA = cat::eventId(817, "EVENT_FSL_FCU_TRK_FPA");
inline constexpr int METRIC = cat::eventId(818, "EVENT_FSL_FCU_METRIC");
// Not the knob's ALT_INC: this sets the step switch, and its data is the wanted position. Codes 59
// and 60 send it unconditionally, while the reports 98 and 99 send it only when the read-back
// differs.
inline constexpr int ALTINC = cat::eventId(819, "EVENT_FSL_FCU_ALTINC");
inline constexpr int TOCONFIG = cat::eventId(856, "EVENT_FSL_TOCONFIG");
// The data picks the ECAM selector's state: 0 before ND mode positions 1 to 5, and at position 6 a
// 2 for the first officer's side or a 1 otherwise. It is sent only with the alternate selector
// option.
inline constexpr int ECAM = cat::eventId(855, "EVENT_FSL_ECAM");

// The ALT step switch's positions, as its event's data and its read-back.
inline constexpr std::int32_t step100 = 0;
// Taken from the read-back's own constant, so the value sent and the value compared cannot drift
// apart.
inline constexpr std::int32_t step1000 = fslAltStep1000;

// EFIS events: the first officer's (side 2), the captain's (side 1).
inline constexpr SideEvents CHRONO{cat::eventId(842, "EVENT_FSL_EFIS_2_CHRONO"),
                                   cat::eventId(825, "EVENT_FSL_EFIS_1_CHRONO")};
// The order inside the braces matters: swapped sides would still pass the id check, yet operate
// the wrong panel. Each captain's id is 17 below the first officer's, here 831 and 848.
inline constexpr SideEvents FD{cat::eventId(848, "EVENT_FSL_EFIS_2_FD"),
                               cat::eventId(831, "EVENT_FSL_EFIS_1_FD")};
inline constexpr SideEvents LS{cat::eventId(849, "EVENT_FSL_EFIS_2_LS"),
                               cat::eventId(832, "EVENT_FSL_EFIS_1_LS")};
inline constexpr SideEvents CSTR{cat::eventId(843, "EVENT_FSL_EFIS_2_CSTR"),
                                 cat::eventId(826, "EVENT_FSL_EFIS_1_CSTR")};
inline constexpr SideEvents WPT{cat::eventId(844, "EVENT_FSL_EFIS_2_WPT"),
                                cat::eventId(827, "EVENT_FSL_EFIS_1_WPT")};
inline constexpr SideEvents VORD{cat::eventId(845, "EVENT_FSL_EFIS_2_VORD"),
                                 cat::eventId(828, "EVENT_FSL_EFIS_1_VORD")};
inline constexpr SideEvents NDB{cat::eventId(846, "EVENT_FSL_EFIS_2_NDB"),
                                cat::eventId(829, "EVENT_FSL_EFIS_1_NDB")};
inline constexpr SideEvents ARPT{cat::eventId(847, "EVENT_FSL_EFIS_2_ARPT"),
                                 cat::eventId(830, "EVENT_FSL_EFIS_1_ARPT")};
inline constexpr SideEvents BARO_PULL{cat::eventId(839, "EVENT_FSL_EFIS_2_BARO_PULL"),
                                      cat::eventId(822, "EVENT_FSL_EFIS_1_BARO_PULL")};
inline constexpr SideEvents BARO_PUSH{cat::eventId(840, "EVENT_FSL_EFIS_2_BARO_PUSH"),
                                      cat::eventId(823, "EVENT_FSL_EFIS_1_BARO_PUSH")};
// The data is a setting in tens, not the panel position: code 73 is index 2 and sends 20.
inline constexpr SideEvents MODE{cat::eventId(851, "EVENT_FSL_EFIS_2_MODE"),
                                 cat::eventId(834, "EVENT_FSL_EFIS_1_MODE")};
// Also in tens, with six positions: code 83 is index 3 and sends 30.
inline constexpr SideEvents RANGE{cat::eventId(850, "EVENT_FSL_EFIS_2_RANGE"),
                                  cat::eventId(833, "EVENT_FSL_EFIS_1_RANGE")};
// The settings do not rise with the position: codes 77, 78 and 79 send 10, 0 and 20.
inline constexpr SideEvents ADF1{cat::eventId(852, "EVENT_FSL_EFIS_2_ADF1"),
                                 cat::eventId(835, "EVENT_FSL_EFIS_1_ADF1")};
inline constexpr SideEvents ADF2{cat::eventId(853, "EVENT_FSL_EFIS_2_ADF2"),
                                 cat::eventId(836, "EVENT_FSL_EFIS_1_ADF2")};
inline constexpr SideEvents BARO_INC{cat::eventId(837, "EVENT_FSL_EFIS_2_BARO_INC"),
                                     cat::eventId(820, "EVENT_FSL_EFIS_1_BARO_INC")};
inline constexpr SideEvents BARO_DEC{cat::eventId(838, "EVENT_FSL_EFIS_2_BARO_DEC"),
                                     cat::eventId(821, "EVENT_FSL_EFIS_1_BARO_DEC")};
// A flip that carries no target unit, so the unit read-back must be checked before sending. With
// the captain's at 1 (inHg) and the first officer's at 0, code 94 with both sides chosen flips
// only the first officer's.
inline constexpr SideEvents BARO_UNIT{cat::eventId(841, "EVENT_FSL_EFIS_2_BARO_UNIT"),
                                      cat::eventId(824, "EVENT_FSL_EFIS_1_BARO_UNIT")};

// The first officer's side first; a side setting outside 0 to 2 names no side.
inline constexpr SideRule fslSides{SideOrder::FirstOfficerFirst, OutOfRange::Neither};

} // namespace fsl
