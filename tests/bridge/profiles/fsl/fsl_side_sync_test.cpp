// The FSLabs side sync: the first officer's keys pressed where that side differs from the
// captain's, step by step; and on the FSLabs scenario, the first officer's side answering.
#include "tests/bridge/profiles/fsl/fsl_session.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace fsl_test {
namespace {

// One side's EFIS read-backs (lights are levels, lit from 45).
struct Efis {
    int baro = 1013, unit = 0, std = 0, mode = 1, fd = 100, ls = 0;
    int cstr = 0, wpt = 0, vord = 0, ndb = 0, arpt = 0;
};

void load(const Efis& captain, const Efis& firstOfficer) {
    FSL_EFIS_1_BARO_OUT = captain.baro;
    FSL_EFIS_1_BARO_UNIT_OUT = captain.unit;
    FSL_EFIS_1_BARO_STD_OUT = captain.std;
    FSL_EFIS_1_BARO_MODE_OUT = captain.mode;
    FSL_EFIS_1_FD_OUT = captain.fd;
    FSL_EFIS_1_LS_OUT = captain.ls;
    FSL_EFIS_1_CSTR_OUT = captain.cstr;
    FSL_EFIS_1_WPT_OUT = captain.wpt;
    FSL_EFIS_1_VORD_OUT = captain.vord;
    FSL_EFIS_1_NDB_OUT = captain.ndb;
    FSL_EFIS_1_ARPT_OUT = captain.arpt;
    FSL_EFIS_2_BARO_OUT = firstOfficer.baro;
    FSL_EFIS_2_BARO_UNIT_OUT = firstOfficer.unit;
    FSL_EFIS_2_BARO_STD_OUT = firstOfficer.std;
    FSL_EFIS_2_BARO_MODE_OUT = firstOfficer.mode;
    FSL_EFIS_2_FD_OUT = firstOfficer.fd;
    FSL_EFIS_2_LS_OUT = firstOfficer.ls;
    FSL_EFIS_2_CSTR_OUT = firstOfficer.cstr;
    FSL_EFIS_2_WPT_OUT = firstOfficer.wpt;
    FSL_EFIS_2_VORD_OUT = firstOfficer.vord;
    FSL_EFIS_2_NDB_OUT = firstOfficer.ndb;
    FSL_EFIS_2_ARPT_OUT = firstOfficer.arpt;
}

Events times(int n, int id) {
    return Events(static_cast<std::size_t>(n), ev(id));
}

struct Case {
    const char* what;
    Efis captain{}, firstOfficer{};
    Events expected{};
};

const Case cases[] = {
    {.what = "sides alike"},
    // FD and LS, by lamp.
    {.what = "FD lit against dark", .firstOfficer = {.fd = 0}, .expected = {ev(848)}},
    {.what = "FD at two lit levels", .firstOfficer = {.fd = 60}},
    {.what = "LS lit against dark", .captain = {.ls = 100}, .expected = {ev(849)}},
    {.what = "LS at 44 is dark", .captain = {.ls = 44}},
    // STD.
    {.what = "STD pulled", .captain = {.std = 1}, .expected = {ev(839)}},
    {.what = "STD pushed", .firstOfficer = {.std = 1}, .expected = {ev(840)}},
    // Unit: the value waits for the next call, when both read-backs are in one unit.
    {.what = "unit switched, the value left",
     .captain = {.baro = 2992, .unit = 1},
     .expected = {ev(841)}},
    {.what = "any unit code but 1 is hPa", .captain = {.unit = 2}},
    // Mode and value, only with the captain out of STD.
    {.what = "mode", .firstOfficer = {.mode = 2}, .expected = {ev(840)}},
    {.what = "1013 against 1010: three INC",
     .firstOfficer = {.baro = 1010},
     .expected = times(3, 837)},
    {.what = "first officer higher: DEC",
     .firstOfficer = {.baro = 1015},
     .expected = times(2, 838)},
    {.what = "inHg steps of 0.01",
     .captain = {.baro = 2992, .unit = 1},
     .firstOfficer = {.baro = 2990, .unit = 1},
     .expected = times(2, 837)},
    {.what = "captain in STD: value and mode left",
     .captain = {.std = 1, .mode = 2},
     .firstOfficer = {.baro = 1010, .std = 1}},
    {.what = "the whole hPa range in one call",
     .captain = {.baro = 1100},
     .firstOfficer = {.baro = 750},
     .expected = times(350, 837)},
    {.what = "no first officer's read-back yet", .firstOfficer = {.baro = 0}},
    {.what = "a wild read-back", .firstOfficer = {.baro = INT_MIN}},
    {.what = "a wild captain's read-back", .captain = {.baro = INT_MAX}},
    // Map filters: one key per call.
    {.what = "captain WPT, first officer CSTR",
     .captain = {.wpt = 100},
     .firstOfficer = {.cstr = 100},
     .expected = {ev(844)}},
    {.what = "captain without filter: the first officer's first switched off",
     .firstOfficer = {.vord = 100, .arpt = 100},
     .expected = {ev(845)}},
    {.what = "captain CSTR and WPT, first officer CSTR: WPT, CSTR kept",
     .captain = {.cstr = 100, .wpt = 100},
     .firstOfficer = {.cstr = 100},
     .expected = {ev(844)}},
    {.what = "captain CSTR, first officer CSTR and NDB: NDB off",
     .captain = {.cstr = 100},
     .firstOfficer = {.cstr = 100, .ndb = 100},
     .expected = {ev(846)}},
    {.what = "filter at 44 is off", .captain = {.arpt = 44}},
    {.what = "every step in order",
     .captain = {.baro = 1014, .fd = 100, .ls = 100, .wpt = 100},
     .firstOfficer = {.baro = 1013, .mode = 2, .fd = 0},
     .expected = {ev(848), ev(849), ev(840), ev(837), ev(844)}},
};

using FslSideSync = FslSession;

TEST_F(FslSideSync, EachStepWhereTheSidesDiffer) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.captain, c.firstOfficer);
        EXPECT_EQ(eventsOf(efisBothFsl), c.expected);
    }
}

std::string shippedScenario() {
    std::ifstream in(std::filesystem::path(SKY_SOURCE_DIR) /
                     "tools/simulator/scenarios/fsl-a321-2020.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FslSideSyncOnScenario : public FslSession {
  protected:
    FslSideSyncOnScenario() : FslSession(0, shippedScenario()) {}

    // Asks the add-on for both EFIS sides (areas 247 to 276, their own slots) and pumps the
    // FSLabs routine until `done` holds (or 5 s).  The requests are with the stand-in before
    // the pumping, so that they never fall into a later action's events.
    bool readUntil(const std::function<bool()>& done) {
        using namespace std::chrono_literals;
        eventsOf([] {
            for (int area = 247; area <= 276; ++area)
                transmitClientEvent(sky::catalogue::readRequestEvent(area), area);
        });
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!done() && std::chrono::steady_clock::now() < end) {
            SimConnect_CallDispatch(hSimconnect, dispatchRoutineFSL, nullptr);
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }
};

// The first officer at 1010 hPa in STD with the ARPT filter and LS on: over a few calls every
// read-back comes to the captain's, and then nothing more is pressed.
TEST_F(FslSideSyncOnScenario, FirstOfficersSideComesToTheCaptains) {
    sim->setArea("Velmora_FSL_EFIS_2_BARO_OUT", 1010);
    sim->setArea("Velmora_FSL_EFIS_2_BARO_STD_OUT", 1);
    sim->setArea("Velmora_FSL_EFIS_2_ARPT_OUT", 100);
    sim->setArea("Velmora_FSL_EFIS_2_LS_OUT", 100);
    sim->setArea("Velmora_FSL_EFIS_1_WPT_OUT", 100);
    ASSERT_TRUE(readUntil([] {
        return FSL_EFIS_2_BARO_OUT == 1010 && FSL_EFIS_1_BARO_OUT == 1013 &&
               FSL_EFIS_1_WPT_OUT == 100 && FSL_EFIS_2_LS_OUT == 100 && FSL_EFIS_1_FD_OUT == 100 &&
               FSL_EFIS_2_FD_OUT == 100 && FSL_EFIS_1_BARO_MODE_OUT == 1 &&
               FSL_EFIS_2_BARO_MODE_OUT == 1;
    }));
    Events expected = {ev(849), ev(840)};
    const Events steps = times(3, 837);
    expected.insert(expected.end(), steps.begin(), steps.end());
    expected.push_back(ev(844));
    EXPECT_EQ(eventsOf(efisBothFsl), expected);
    ASSERT_TRUE(readUntil([] { return FSL_EFIS_2_BARO_OUT == 1013; }));
    EXPECT_EQ(FSL_EFIS_2_BARO_STD_OUT, 0);
    EXPECT_EQ(FSL_EFIS_2_LS_OUT, 0);
    EXPECT_EQ(FSL_EFIS_2_WPT_OUT, 100);
    // The first officer's ARPT is still on: one more call switches it off.
    EXPECT_EQ(eventsOf(efisBothFsl), Events{ev(847)});
    ASSERT_TRUE(readUntil([] { return FSL_EFIS_2_ARPT_OUT == 0; }));
    EXPECT_EQ(eventsOf(efisBothFsl), Events{});
}

} // namespace
} // namespace fsl_test
