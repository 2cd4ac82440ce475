// The FlyByWire A32NX on the road: the simulator stand-in flying the FlyByWire scenario on a
// socket, skybridge as its own process, and the panel emulator on a pseudo-terminal.  The
// installed build chooses the variant: a build-info file saying "stable" gives the classic one,
// none the new one.  The set-up, a value to the panel and one back, and the first officer's
// flight director brought in line with the captain's, end to end.
#include "tests/support/road.h"

#include "bridge/profiles/kit/setup.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <thread>

using sky::rig::waitFor;
using sky::test::afterMark;
using sky::test::count;
using sky::test::eventsNamed;

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kLong = sky::test::kRoadLong;

struct Variant {
    const char* name;
    std::optional<std::string> release; // the A32NX build-info file's release name, or none
    bool newVariant;
    const char* speedArea; // where the add-on publishes the selected speed
    const char* captainFd; // the two flight directors' read-backs
    const char* firstOfficerFd;
    bool fdIsVariable;                   // a simulator variable (else an add-on area)
    std::vector<std::string> syncEvents; // what one FD difference sends
    const char* altitudeSet;             // what an altitude knob value of 12000 sends
};

const Variant classic{"classic",
                      "stable",
                      false,
                      "Korventhal-SPD",
                      "AUTOPILOT FLIGHT DIRECTOR ACTIVE:1",
                      "AUTOPILOT FLIGHT DIRECTOR ACTIVE:2",
                      true,
                      {"TOGGLE_FLIGHT_DIRECTOR\t0", "TOGGLE_FLIGHT_DIRECTOR\t0"},
                      "write\tAUTOPILOT ALTITUDE LOCK VAR:3\t12000"};
const Variant newer{"new",
                    std::nullopt,
                    true,
                    "Velmora_FBW_FCU_SPD_OUT",
                    "Velmora_FBW_EFIS_L_FD_OUT",
                    "Velmora_FBW_EFIS_R_FD_OUT",
                    false,
                    {"Velmora-lvar_access.EVENT_FBW_EFIS_SYNC_FD\t0"},
                    "event\tVelmora-lvar_access.EVENT_FBW_FCU_ALT_SET\t12000"};

void PrintTo(const Variant& v, std::ostream* os) {
    *os << v.name;
}

sky::rig::Options fbwOptions(const Variant& v, int expedStatus, bool firstOfficerFdOn,
                             int efisSide) {
    auto options = sky::test::roadOptions("fbw-a20n-2020.json",
                                          sky::rig::setUpRun(fbwSetup(v.newVariant, false)));
    options.a32nxRelease = v.release;
    options.expedStatus = expedStatus;
    options.efisSide = efisSide;
    if (v.fdIsVariable)
        options.scenario.variables[v.firstOfficerFd] = firstOfficerFdOn ? 1.0 : 0.0;
    else
        options.scenario.areas[v.firstOfficerFd] = firstOfficerFdOn ? 1 : 0;
    return options;
}

class FbwRoad : public sky::test::Road, public ::testing::WithParamInterface<Variant> {
  protected:
    // Settled: the A32NX's set-up sent and the display filled from its read-backs.
    FbwRoad(int expedStatus = 0, bool firstOfficerFdOn = true, int efisSide = 0)
        : Road(fbwOptions(GetParam(), expedStatus, firstOfficerFdOn, efisSide),
               {sky::test::showsStartValues, "\nFBW/HEADWIND/Horizon SIM"}) {}
};

TEST_P(FbwRoad, TheInstalledBuildChoosesTheSetUpAndASpeedReachesThePanelOnce) {
    startAndSettle();
    if (HasFatalFailure()) return;
    // settle() waited for this variant's set-up, baro limits included.
    rig.sim().setArea(GetParam().speedArea, 287);
    ASSERT_TRUE(waitFor([&] { return rig.panel().display().speed == 287; }, kLong))
        << rig.describe();
    EXPECT_EQ(count(settledTexts(), "S287,"), 1u);
}

// The altitude knob turned to 12000 ft: the aircraft takes it, and its echo reaches the panel
// once, when the hold-off after the knob has passed.
TEST_P(FbwRoad, AnAltitudeKnobValueReachesTheAircraftAndItsEchoThePanelOnce) {
    startAndSettle();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(rig.panel().send("17,12000;"));
    ASSERT_TRUE(
        waitFor([&] { return sky::test::recorded(rig.sim(), GetParam().altitudeSet); }, kLong))
        << rig.describe();
    ASSERT_TRUE(waitFor([&] { return rig.panel().display().altitude == 12000; }, kLong))
        << rig.describe();
    EXPECT_EQ(count(settledTexts(), "A12000,"), 1u);
}

class FbwFdSync : public FbwRoad {
  protected:
    // The panel drives the captain's side only: the side sync of both sides, which sends the
    // new interface's FD sync event too, stays out of the count.
    FbwFdSync() : FbwRoad(1, false, 1) {}
};

// The EXPED key as FD, only the captain's FD on: the sync events go out once, the aircraft's
// first officer's FD follows, and nothing more goes out once the sides agree.
TEST_P(FbwFdSync, TheFirstOfficersFdFollowsOnce) {
    startAndSettle();
    if (HasFatalFailure()) return;
    const auto fdEvents = [&] {
        auto e = eventsNamed(afterMark(rig.sim(), 0), "FLIGHT_DIRECTOR");
        auto n = eventsNamed(afterMark(rig.sim(), 0), "SYNC_FD");
        e.insert(e.end(), n.begin(), n.end());
        return e;
    };
    ASSERT_TRUE(waitFor([&] { return fdEvents().size() >= GetParam().syncEvents.size(); }, kLong))
        << rig.describe();
    // The sides agree, and a while later still nothing more has gone out.
    std::this_thread::sleep_for(milliseconds(1500));
    EXPECT_EQ(fdEvents(), GetParam().syncEvents);
}

INSTANTIATE_TEST_SUITE_P(Variants, FbwRoad, ::testing::Values(classic, newer),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Variants, FbwFdSync, ::testing::Values(classic, newer),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
