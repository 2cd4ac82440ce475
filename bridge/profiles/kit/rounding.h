// Rounding of the simulator's floating-point values into the panel's whole display units,
// shared by every profile's mapping.  NaN gives 0 and values beyond int are held at its ends,
// so no value the simulator or the add-on sends can make a conversion undefined.
// Pure functions; any thread.
#pragma once

#include <climits>
#include <cmath>

// Round half away from zero (249.5 -> 250, -0.5 -> -1).
inline int roundToInt(double value) {
    if (std::isnan(value)) return 0;
    const double r = std::round(value);
    if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(r);
}
