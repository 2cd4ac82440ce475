#include "bridge/app/profile_work.h"

#include "bridge/display/display_sender.h"
#include "bridge/profiles/stock.h"
#include "bridge/profiles/unsupported.h"

#include <array>

namespace {

void resetStock() {
    LVFR_ZOOM = 0;
}

// The unsupported profile's steps, for its own code and for the codes not built yet.
constexpr ProfileWork unsupportedAs(std::string_view logLine, bool addonLamp) {
    return {logLine, addonLamp, nullptr, unsupport_init, loop_unsupport, nullptr, nullptr};
}

constexpr std::array<ProfileWork, kProfileCount> kProfiles{{
    unsupportedAs("\nUNSUPPORTED", false),
    {"\nSTOCK/LVFR", true, resetStock, stock_init, loop_stock, map_stock, sendvalue},
    unsupportedAs("\nFBW/HEADWIND/Horizon SIM", true),
    unsupportedAs("\nFENIX", true),
    unsupportedAs("\nINIBUILDS", true),
    unsupportedAs("\nFSL", true),
}};
static_assert(kProfiles.size() == 6);

} // namespace

const ProfileWork& profileWork(std::int32_t aircraft) {
    if (aircraft < 0 || aircraft >= kProfileCount) return kProfiles[0];
    return kProfiles[static_cast<std::size_t>(aircraft)];
}

namespace {

// Class 1 and 3 aircraft without a family answer: Fenix, stock, or no answer yet.
std::int32_t fenixOrStock(std::int32_t current, const ProfileClues& c) {
    if (c.atc_fnx_or_lvfr == 1) return 3;
    if (c.atc_fnx_or_lvfr == 0) return 1;
    return current;
}

} // namespace

std::int32_t profileFor(std::int32_t acf, std::int32_t current, const ProfileClues& c) {
    switch (acf) {
    case 0:
        return 0;
    case 1:
        if (c.fbwlvar == 1) return 2;
        if (c.inibuilds_a320 == 1) return 4;
        return fenixOrStock(current, c);
    case 2:
        return 2;
    case 3:
        if (c.FSL_STATE == 3) return 5;
        return fenixOrStock(current, c);
    case 4:
        return c.fbwlvar == 1 ? 2 : 3;
    case 6:
        return 4;
    default:
        return current; // 5 and unknown classes keep the profile
    }
}
