// The iniBuilds events of the companion add-on that the loop step and the mapping send, each
// checked against the catalogue, and the EFIS pairs (first officer's, captain's).
#pragma once

#include "bridge/profiles/kit/sides.h"
#include "bridge/sim/catalogues.h"

namespace ini::ev {

namespace cat = sky::catalogue;

// FCU.
inline constexpr int setSPDDASH = cat::eventId(381, "A320v2_setSPDDASH");
// The speed knob sends this for a selected speed in knots and also for Mach, which goes as
// hundredths: 78 for Mach 0.78. A managed speed in knots goes out as setSPDDASH instead.
inline constexpr int setSPD = cat::eventId(382, "A320v2_setSPD");
// The data can be 0 as well as 360: headingKnob turns 359 up to 360 and 1 down to 0, and sends
// both as they stand.
inline constexpr int setHDG = cat::eventId(383, "A320v2_setHDG");
// Altitude has no step-up or step-down event here to fall back on, so altitudeKnob always sends an
// absolute value in feet. In 1000-ft steps a cache of 12400 first goes to 12000, and one step up
// sends 13000.
inline constexpr int setALT = cat::eventId(384, "A320v2_setALT");
inline constexpr int setTRK = cat::eventId(385, "A320v2_setTRK");
inline constexpr int setVS = cat::eventId(386, "A320v2_setVS");
// The data is in thousandths of a degree while the add-on reports degrees: keepInRange answers a
// reported 10.5 with 9900, and one knob step of 100 is 0.1 degree.
inline constexpr int setFPA = cat::eventId(387, "A320v2_setFPA");
// A relative step, sent with data 0 while the window's flag is not 1, since there is then no shown
// value for the knob to predict from.
inline constexpr int SPDINC = cat::eventId(388, "A320v2_SPDINC");
inline constexpr int SPDDEC = cat::eventId(389, "A320v2_SPDDEC");
inline constexpr int HDGINC = cat::eventId(390, "A320v2_HDGINC");
inline constexpr int HDGDEC = cat::eventId(391, "A320v2_HDGDEC");
// Serves FPA as well as V/S: verticalSpeedKnob falls back on this pair in both modes, though the
// absolute values have an event each.
inline constexpr int VSINC = cat::eventId(394, "A320v2_VSINC");
inline constexpr int VSDEC = cat::eventId(395, "A320v2_VSDEC");
inline constexpr int HDGPULL = cat::eventId(396, "A320v2_HDGPULL");
inline constexpr int HDGPUSH = cat::eventId(397, "A320v2_HDGPUSH");
inline constexpr int SPDPULL = cat::eventId(398, "A320v2_SPDPULL");
inline constexpr int SPDPUSH = cat::eventId(399, "A320v2_SPDPUSH");
inline constexpr int ALTPULL = cat::eventId(400, "A320v2_ALTPULL");
inline constexpr int ALTPUSH = cat::eventId(401, "A320v2_ALTPUSH");
inline constexpr int VSPULL = cat::eventId(402, "A320v2_VSPULL");
inline constexpr int VSPUSH = cat::eventId(403, "A320v2_VSPUSH");
inline constexpr int METRICTOGGLE = cat::eventId(404, "A320v2_METRICTOGGLE");
inline constexpr int TRKHDGTOGGLE = cat::eventId(405, "A320v2_TRKHDGTOGGLE");
inline constexpr int SPDMACHTOGGLE = cat::eventId(406, "A320v2_SPDMACHTOGGLE");
inline constexpr int AP1TOGGLE = cat::eventId(407, "A320v2_AP1TOGGLE");
inline constexpr int AP2TOGGLE = cat::eventId(408, "A320v2_AP2TOGGLE");
inline constexpr int ATHRTOGGLE = cat::eventId(409, "A320v2_ATHRTOGGLE");
inline constexpr int LOCTOGGLE = cat::eventId(410, "A320v2_LOCTOGGLE");
inline constexpr int APPRTOGGLE = cat::eventId(411, "A320v2_APPRTOGGLE");
// A toggle carries no target, so altStep first compares the reported step with the wanted one;
// sent when they already agree, it would switch the step away from the switch position.
inline constexpr int ALTINCTOGGLE = cat::eventId(412, "A320v2_ALTINCTOGGLE");
// The EXPED key sends this with data 0, except on the aircraft where expedAsExped sends BEL_ALT
// with data 1.
inline constexpr int EXPEDTOGGLE = cat::eventId(413, "A320v2_EXPEDTOGGLE");
// On and off are separate events for FD and LS, so a repeat sent before the add-on's report
// catches up asks for the same state again, where a toggle would flip it back.
inline constexpr int FD1ON = cat::eventId(414, "A320v2_FD1ON");
inline constexpr int FD2ON = cat::eventId(415, "A320v2_FD2ON");
inline constexpr int LS1ON = cat::eventId(416, "A320v2_LS1ON");
inline constexpr int LS2ON = cat::eventId(417, "A320v2_LS2ON");
inline constexpr int FD1OFF = cat::eventId(418, "A320v2_FD1OFF");
inline constexpr int FD2OFF = cat::eventId(419, "A320v2_FD2OFF");
inline constexpr int LS1OFF = cat::eventId(420, "A320v2_LS1OFF");
inline constexpr int LS2OFF = cat::eventId(421, "A320v2_LS2OFF");
inline constexpr int TOCONF = cat::eventId(619, "EVENT_INI_toconf");
inline constexpr int BEL_ALT = cat::eventId(653, "EVENT_INI_BEL_ALT");
// One event for both directions, unlike FD1ON and FD1OFF: on the A350 the data carries the state,
// 1 for on and 0 for off.
inline constexpr int FDON = cat::eventId(872, "EVENT_INI_FDON");

// EFIS: the first officer's, the captain's.
inline constexpr SideEvents CHRONO{cat::eventId(616, "EVENT_INI_ECAM_CHRONO"),
                                   cat::eventId(603, "EVENT_INI_EFIS_CHRONO")};
// The order inside each pair is first officer, then captain, and swapping the two would act on the
// opposite side. From CHRONO to NAVAID2 the first officer's number is the captain's plus 13, here
// 604 and 591; the baro and VOR pairs do not follow that.
inline constexpr SideEvents CSTR{cat::eventId(604, "EVENT_INI_ECAM_CSTR"),
                                 cat::eventId(591, "EVENT_INI_EFIS_CSTR")};
inline constexpr SideEvents WPT{cat::eventId(605, "EVENT_INI_ECAM_WPT"),
                                cat::eventId(592, "EVENT_INI_EFIS_WPT")};
inline constexpr SideEvents VORD{cat::eventId(606, "EVENT_INI_ECAM_VORD"),
                                 cat::eventId(593, "EVENT_INI_EFIS_VORD")};
inline constexpr SideEvents NDB{cat::eventId(607, "EVENT_INI_ECAM_NDB"),
                                cat::eventId(594, "EVENT_INI_EFIS_NDB")};
inline constexpr SideEvents ARPT{cat::eventId(608, "EVENT_INI_ECAM_ARPT"),
                                 cat::eventId(595, "EVENT_INI_EFIS_ARPT")};
inline constexpr SideEvents STDPULL{cat::eventId(613, "EVENT_INI_ECAM_STDPULL"),
                                    cat::eventId(600, "EVENT_INI_EFIS_STDPULL")};
inline constexpr SideEvents STDPUSH{cat::eventId(614, "EVENT_INI_ECAM_STDPUSH"),
                                    cat::eventId(601, "EVENT_INI_EFIS_STDPUSH")};
// Used for the unit keys and again for the unit reports (codes 94 and 95), with 0 for inHg and 1
// for hPa, the same coding as the read-backs.
inline constexpr SideEvents HGHPA{cat::eventId(615, "EVENT_INI_ECAM_HGHPA"),
                                  cat::eventId(602, "EVENT_INI_EFIS_HGHPA")};
inline constexpr SideEvents NDMODE{cat::eventId(609, "EVENT_INI_ECAM_NDMODE"),
                                   cat::eventId(596, "EVENT_INI_EFIS_NDMODE")};
inline constexpr SideEvents NDRANGE{cat::eventId(610, "EVENT_INI_ECAM_NDRANGE"),
                                    cat::eventId(597, "EVENT_INI_EFIS_NDRANGE")};
inline constexpr SideEvents NAVAID1{cat::eventId(611, "EVENT_INI_ECAM_NAVAID1"),
                                    cat::eventId(598, "EVENT_INI_EFIS_NAVAID1")};
inline constexpr SideEvents NAVAID2{cat::eventId(612, "EVENT_INI_ECAM_NAVAID2"),
                                    cat::eventId(599, "EVENT_INI_EFIS_NAVAID2")};
// The baro setting: the captain's is the FlyByWire profile's event.
inline constexpr SideEvents BARO_SET{cat::eventId(623, "EVENT_INI_ECAM_BARO_SET"),
                                     cat::eventId(444, "EVENT_FBW_EFIS_BARO_SET")};
// In these names 1 is the captain and 2 the first officer, so the 2 comes first to keep the pair
// order.
inline constexpr SideEvents FD_ON{FD2ON, FD1ON};
inline constexpr SideEvents FD_OFF{FD2OFF, FD1OFF};
inline constexpr SideEvents LS_ON{LS2ON, LS1ON};
inline constexpr SideEvents LS_OFF{LS2OFF, LS1OFF};
// The A350's VOR toggles in place of the NAVAID switches.
inline constexpr SideEvents VOR1{cat::eventId(869, "EVENT_INI_VOR1_FO"),
                                 cat::eventId(867, "EVENT_INI_VOR1_CP")};
inline constexpr SideEvents VOR2{cat::eventId(870, "EVENT_INI_VOR2_FO"),
                                 cat::eventId(868, "EVENT_INI_VOR2_CP")};
inline constexpr int ND_SELECTOR = cat::eventId(617, "EVENT_INI_ND");

// The side rules: the first officer's event first, but the captain's for the FD, LS, baro
// knob and ND mode report; a side setting outside 0 to 2 names no side.
inline constexpr SideRule sides{SideOrder::FirstOfficerFirst, OutOfRange::Neither};
// Differs from the rule above in the order alone; ndModeReport uses it.
inline constexpr SideRule captainFirst{SideOrder::CaptainFirst, OutOfRange::Neither};

} // namespace ini::ev
