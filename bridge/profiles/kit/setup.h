// The panel set-up sequence every profile sends when it becomes active (`profile_init`), and
// the set-up column of every profile that drives the panel's displays, as data.  Variants are
// a base column with their differences overridden.  Simulator worker only (the sequence goes
// out under the panel link lock, in one piece).
#pragma once

// The panel's set-up values of one profile: one column of the set-up table.
enum class AircraftMode { Stock, Other };     // "8," / "7,"
enum class ModeStep { First, AfterRounding }; // where the aircraft mode goes
enum class AltRounding { Stock, Other };      // "^," / "&,"
struct WindowEnables {
    bool heading, speed, altitude, vs;
};
struct BaroLimits {
    int minHg, maxHg, minHpa, maxHpa; // inHg x100 and whole hPa
};
// The label mask: four pieces joined behind "%"; at most 18 characters in all.
struct LabelMask {
    const char* e;
    const char* b;
    const char* c;
    const char* d;
};
struct ProfileSetup {
    AircraftMode mode;
    ModeStep modeStep;
    int speedMax, speedMin; // knots
    int machMax, machMin;   // Mach x100
    int altMax, altMin;     // feet
    int vsMax, vsMin;       // ft/min
    int fpaMax, fpaMin;     // degrees x1000
    AltRounding rounding;
    WindowEnables windows;
    BaroLimits baro;
    LabelMask label;
};

// Sends one profile's set-up sequence to the panel, as one uninterrupted run of commands.
void profile_init(const ProfileSetup& setup);

inline constexpr LabelMask plainLabel{"0", "", "", ""};
// The wider label of the A380 and A350 panels.
inline constexpr LabelMask wideLabel{"11101", "10000", "11100", "011"};

inline constexpr WindowEnables allWindows{true, true, true, true};
inline constexpr BaroLimits standardBaro{2799, 3201, 948, 1084};
inline constexpr BaroLimits extendedBaro{2200, 3248, 745, 1100};

inline constexpr ProfileSetup stockSetup{AircraftMode::Stock,
                                         ModeStep::First,
                                         990,
                                         0,
                                         99,
                                         0,
                                         49000,
                                         100,
                                         6000,
                                         -6000,
                                         9900,
                                         -9900,
                                         AltRounding::Stock,
                                         allWindows,
                                         standardBaro,
                                         plainLabel};

// The Airbus add-on aircraft share one column; each overrides what differs.
inline constexpr ProfileSetup airlinerSetup{AircraftMode::Other,
                                            ModeStep::First,
                                            399,
                                            100,
                                            99,
                                            10,
                                            49000,
                                            100,
                                            6000,
                                            -6000,
                                            9900,
                                            -9900,
                                            AltRounding::Other,
                                            allWindows,
                                            standardBaro,
                                            plainLabel};

constexpr ProfileSetup withBaro(ProfileSetup s, BaroLimits baro) {
    s.baro = baro;
    return s;
}
constexpr ProfileSetup withLabel(ProfileSetup s, LabelMask label) {
    s.label = label;
    return s;
}

// FlyByWire family: the new variant has the wider baro range, the A380 the wide label.
constexpr ProfileSetup fbwSetup(bool newVariant, bool a380) {
    ProfileSetup s = airlinerSetup;
    if (newVariant) s = withBaro(s, extendedBaro);
    if (a380) s = withLabel(s, wideLabel);
    return s;
}

// Fenix: its FCU windows start blank (the altitude window stays on) and the aircraft mode goes
// after the altitude rounding.
inline constexpr ProfileSetup fenixSetup = [] {
    ProfileSetup s = withBaro(airlinerSetup, extendedBaro);
    s.speedMax = 400;
    s.modeStep = ModeStep::AfterRounding;
    s.windows = {false, false, true, false};
    return s;
}();

inline constexpr ProfileSetup fslSetup = withBaro(airlinerSetup, {2199, 3100, 750, 1100});

// iniBuilds: altitude down to 0 ft; the A350 has the wide label.
constexpr ProfileSetup iniSetup(bool a350) {
    ProfileSetup s = airlinerSetup;
    s.altMin = 0;
    if (a350) s = withLabel(s, wideLabel);
    return s;
}
