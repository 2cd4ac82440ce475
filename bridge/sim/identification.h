// Aircraft identification: the class code `acf` and six variant flags from the
// simulator's ATC MODEL string, by one table per simulator edition, and the A330
// title test for the TITLE string.  Written on the simulator worker only; `acf` is
// atomic because the other threads read it.
#pragma once

#include <atomic>

// Aircraft class: 0 not supported, 1 to 6 (see the edition tables in the .cpp).
extern std::atomic<int> acf;

// Variant flags, 0 or 1.
extern int FBW_320;  // the FlyByWire A32NX
extern int FBW_380;  // a FlyByWire A380 form
extern int HEADWIND; // the Headwind A330
extern int LVFR_330; // the LVFR-type A330
extern int INI_BEL;  // the iniBuilds Beluga XL
extern int INI_RR;   // MSFS 2024 reported an empty ATC model: the A330 titles decide

// 1 selects the MSFS 2024 table, anything else the MSFS 2020 table (set from the
// simulator's open message).
extern int MSFS2024;

// Classifies one ATC MODEL string (whole string, case-sensitive, first equal row
// of the edition's table).  `acf_name` need only be valid during the call.
void model_name(const char* acf_name);

// For a TITLE string: while INI_RR is 1, acf becomes 1 for one of the A330 titles
// and 0 for any other; while INI_RR is 0 the title changes nothing.
void a330_title_test(const char* title);
