/*
 * Turns an aircraft class code and the add-on answers into a profile code, and a profile code into
 * the row whose steps the worker runs. The two halves meet only in that code: profileFor picks it,
 * or hands back the current one when the answers don't decide, and profileRow uses it as an array
 * index, so the order of the rows must match the codes.
 */
#include "bridge/profiles/profile_table.h"

#include "bridge/profiles/fbw/fbw.h"
#include "bridge/profiles/fenix/fenix.h"
#include "bridge/profiles/fsl/fsl.h"
#include "bridge/profiles/ini/ini.h"
#include "bridge/profiles/stock/stock.h"
#include "bridge/profiles/unsupported/unsupported.h"

#include <array>

namespace {

// By profile code.
constexpr std::array<const Profile*, kProfileCount> kProfiles{
    &unsupportedProfile, // kProfileUnsupported
    &stockProfile,       // kProfileStock
    &flyByWireProfile,   // kProfileFlyByWire
    &fenixProfile,       // kProfileFenix
    &iniProfile,         // kProfileIniBuilds
    &fslProfile,         // kProfileFsLabs
};

} // namespace

const Profile& profileRow(std::int32_t aircraft) {
    // This check has to come before the cast below, which would turn -1 into a huge index.
    if (aircraft < 0 || aircraft >= kProfileCount) return unsupportedProfile;
    return variantOf(*kProfiles[static_cast<std::size_t>(aircraft)]);
}

namespace {

// Class 1 and 3 aircraft without a family answer: Fenix, stock, or no answer yet.
std::int32_t fenixOrStock(std::int32_t current, const ProfileClues& c) {
    if (c.atc_fnx_or_lvfr == 1) return kProfileFenix;
    if (c.atc_fnx_or_lvfr == 0) return kProfileStock;
    return current;
}

} // namespace

std::int32_t profileFor(std::int32_t acf, std::int32_t current, const ProfileClues& c) {
    switch (acf) {
    case 0:
        return kProfileUnsupported;
    case 1:
        // With both answers at 1, FlyByWire wins over iniBuilds because it is tested first.
        if (c.fbwlvar == 1) return kProfileFlyByWire;
        if (c.inibuilds_a320 == 1) return kProfileIniBuilds;
        return fenixOrStock(current, c);
    case 2:
        return kProfileFlyByWire;
    case 3:
        if (c.FSL_STATE == 3) return kProfileFsLabs;
        return fenixOrStock(current, c);
    case 4:
        return c.fbwlvar == 1 ? kProfileFlyByWire : kProfileFenix;
    case 6:
        return kProfileIniBuilds;
    default:
        return current; // 5 and unknown classes keep the profile
    }
}
