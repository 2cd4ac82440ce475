// The EFIS side sync on the road, one aircraft family at a time: with the panel driving both
// sides and its EFIS module present, the first officer's side set apart from the captain's in
// the scenario is brought back by the bridge while the panel is idle, as the stand-in's record
// shows.
#include "tests/support/road.h"

#include "bridge/profiles/kit/setup.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

using sky::rig::waitFor;
using sky::test::afterMark;
using sky::test::eventsNamed;

namespace {

constexpr std::chrono::milliseconds kLong = sky::test::kRoadLong;

struct Family {
    const char* name;
    const char* scenario;
    ProfileSetup setUp;
    std::map<std::string, double> apart; // the scenario's areas that set the sides apart
    std::vector<std::string> events;     // sync events ("name<TAB>data") that must go out
    std::string firstOfficerArea;        // the first officer's read-back, or none
    std::string captainsValue;           // as the add-on answers it once it follows
};

void PrintTo(const Family& f, std::ostream* os) {
    *os << f.name;
}

const Family families[] = {
    {"Stock",
     "stock-a20n-2024.json",
     stockSetup,
     {},
     {"Velmora-lvar_access.EVENT_STOCK_SYNC_NAVAID_1\t0",
      "Velmora-lvar_access.EVENT_STOCK_SYNC_NAVAID_2\t0"},
     "",
     ""},
    {"FlyByWireNew",
     "fbw-a20n-2020.json",
     fbwSetup(true, false),
     {{"Velmora_FBW_EFIS_R_BARO_OUT", 1020}},
     {"Velmora-lvar_access.EVENT_FBW_EFIS_R_BARO_SET\t16213"},
     "Velmora_FBW_EFIS_R_BARO_OUT",
     "1013.31"},
    {"Fenix",
     "fenix-a320-2024.json",
     fenixSetup,
     {{"Korventhal-LS1-fenix", 1}},
     {"Korventhal-lvar_access.LS2_FENIX\t0"},
     "Korventhal-LS2-fenix",
     "1"},
    {"IniBuildsA350",
     "ini-a350-2024.json",
     iniSetup(true),
     {{"Velmora_A320v2_LS1", 1}},
     {"Velmora-lvar_access.EVENT_INI_SYNC\t0", "Velmora-lvar_access.A320v2_LS2ON\t0"},
     "Velmora_A320v2_LS2",
     "1"},
    {"FsLabs",
     "fsl-a321-2020.json",
     fslSetup,
     {{"Velmora_FSL_EFIS_2_BARO_OUT", 1010}},
     {"Velmora-lvar_access.EVENT_FSL_EFIS_2_BARO_INC\t0"},
     "Velmora_FSL_EFIS_2_BARO_OUT",
     "1013"},
};

sky::rig::Options optionsOf(const Family& f) {
    auto options = sky::test::roadOptions(f.scenario, sky::rig::setUpRun(f.setUp));
    options.efisSide = 0;
    for (const auto& [area, value] : f.apart) options.scenario.areas[area] = value;
    return options;
}

class EfisSyncRoad : public sky::test::Road, public ::testing::WithParamInterface<Family> {
  protected:
    // Settled: the display filled from the aircraft (the Fenix's heading window is blank).
    EfisSyncRoad()
        : Road(optionsOf(GetParam()),
               {[](const auto& d) { return d.altitude == 5000 && d.speed == 250; }, ""}) {}

    // The last value the add-on gave for `area`.
    std::string lastAnswer(const std::string& area) {
        std::string last;
        for (const auto& l : afterMark(rig.sim(), 0))
            if (l.starts_with("answer\t" + area + "\t")) last = l.substr(l.rfind('\t') + 1);
        return last;
    }

    bool recordHolds(const std::string& event) {
        const std::string name = event.substr(0, event.find('\t'));
        for (const auto& e : eventsNamed(afterMark(rig.sim(), 0), name))
            if (e == event) return true;
        return false;
    }
};

TEST_P(EfisSyncRoad, FirstOfficersSideComesToTheCaptains) {
    startAndSettle();
    if (HasFatalFailure()) return;
    const Family& f = GetParam();
    for (const auto& event : f.events)
        EXPECT_TRUE(waitFor([&] { return recordHolds(event); }, kLong)) << event << "\n"
                                                                        << rig.describe();
    if (f.firstOfficerArea.empty()) return; // the add-on's own copy is not played here
    EXPECT_TRUE(waitFor([&] { return lastAnswer(f.firstOfficerArea) == f.captainsValue; }, kLong))
        << lastAnswer(f.firstOfficerArea) << "\n"
        << rig.describe();
}

INSTANTIATE_TEST_SUITE_P(Families, EfisSyncRoad, ::testing::ValuesIn(families),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
