// A profile's dispatch routine as a table, in a real session with the simulator stand-in:
// each kind of store with its conversion, the profile's event hook, and the core still doing
// its own work for every message.
#include "bridge/sim/dispatch_core.h"

#include "bridge/sim/addon_presence.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/identification.h"
#include "bridge/sim/sim_commands.h"
#include "bridge/sim/sim_messages.h"
#include "tests/support/sim_start_state.h"
#include "tools/simulator/standin.h"
#include "tools/simulator/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the test table keeps.
float speed = 0;
int altitudeSlot = 0;
std::string lastTitle;
float baroMode = 0;
int altitudeStep = 0;
int cstr = 0;
std::vector<int> ownEvents;

void keepTitle(const char* title) {
    lastTitle = title;
}
void keepEvent(int eventId) {
    ownEvents.push_back(eventId);
}

constexpr std::array<Stored, 3> testVariables{{
    {51, keepTitle},    // TITLE: a text
    {52, speed},        // "AUTOPILOT AIRSPEED HOLD VAR:1": a float
    {58, altitudeSlot}, // "AUTOPILOT ALTITUDE SLOT INDEX": an int
}};
constexpr std::array<Stored, 3> testAreas{{
    {22, altitudeStep}, // "Korventhal-INC": an int
    {83, baroMode},     // "Velmora_FBW_EFIS_BAROMODE_OUT": a float
    {90, cstr},         // "Velmora_STOCK_EFIS_CSTR_OUT": an int
}};
constexpr std::array<int, 10> testBurst{19, 46, 47, 48, 51, 118, 277, 22, 83, 90};
constexpr DispatchTable testTable{
    {true, true, false, 6, testBurst}, testVariables, testAreas, keepEvent};
static_assert(storesFit(testTable));

// Tables that do not fit: an id twice, an id outside its space.
constexpr std::array<Stored, 2> twice{{{22, altitudeStep}, {22, cstr}}};
constexpr std::array<Stored, 1> beyondAreas{{{285, cstr}}};
constexpr std::array<Stored, 1> notAVariable{{{50, keepTitle}}};
static_assert(!storesFit(DispatchTable{{}, {}, twice}));
static_assert(!storesFit(DispatchTable{{}, {}, beyondAreas}));
static_assert(!storesFit(DispatchTable{{}, notAVariable}));

void testRoutine(SIMCONNECT_RECV* pData, DWORD cbData, void*) {
    dispatchByTable(pData, cbData, testTable);
}

class DispatchTableSession : public ::testing::Test {
  protected:
    void SetUp() override {
        speed = baroMode = 0;
        altitudeSlot = altitudeStep = cstr = 0;
        lastTitle.clear();
        ownEvents.clear();
        sky::test::simStartState();
        std::string error;
        auto scenario = standin::parseScenario(
            R"({"frame_hz": 250, "atc_model": "A320", "title": "Some A320"})", error);
        ASSERT_TRUE(scenario) << error;
        sim = std::make_unique<standin::Standin>(*scenario, endpoint.port());
        ASSERT_TRUE(sim->listen(error, true)) << error;
        sim->start();
        ASSERT_EQ(standin::openWhenAnswered(hSimconnect), SIMCONNECT_S_OK);
        initsimvar();
        initlvar();
        initcommands();
        ASSERT_TRUE(standin::awaitRegistrations(*sim));
    }
    void TearDown() override {
        if (hSimconnect != nullptr) SimConnect_Close(hSimconnect);
        hSimconnect = nullptr;
        sim.reset();
    }

    bool pumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            SimConnect_CallDispatch(hSimconnect, testRoutine, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    standin::TestEndpoint endpoint;
    std::unique_ptr<standin::Standin> sim;
};

TEST_F(DispatchTableSession, EachStoreKeepsItsKindWithItsConversion) {
    struct Case {
        const char* what;
        std::function<void(standin::Standin&)> set;
        std::function<bool()> stored;
    };
    const Case cases[] = {
        {"a variable as a float, rounded to 32 bits",
         [](auto& s) { s.setVariable("AUTOPILOT AIRSPEED HOLD VAR:1", 250.4); },
         [] { return speed == 250.4f; }},
        {"a variable as an int, truncated",
         [](auto& s) { s.setVariable("AUTOPILOT ALTITUDE SLOT INDEX", 2.7); },
         [] { return altitudeSlot == 2; }},
        {"a negative variable truncates toward zero",
         [](auto& s) { s.setVariable("AUTOPILOT ALTITUDE SLOT INDEX", -1.9); },
         [] { return altitudeSlot == -1; }},
        {"a text handed over whole",
         [](auto& s) { s.setVariable("TITLE", std::string("LVFR A340-600")); },
         [] { return lastTitle == "LVFR A340-600"; }},
        {"an area as an int, truncated", [](auto& s) { s.setArea("Korventhal-INC", 1000.7); },
         [] { return altitudeStep == 1000; }},
        {"an area as a float", [](auto& s) { s.setArea("Velmora_FBW_EFIS_BAROMODE_OUT", 1.9); },
         [] { return baroMode == 1.9f; }},
        {"an area beyond int keeps the nearest end",
         [](auto& s) { s.setArea("Velmora_STOCK_EFIS_CSTR_OUT", 1e12); },
         [] { return cstr == 2147483647; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(*sim);
        EXPECT_TRUE(pumpUntil(c.stored));
    }
}

TEST_F(DispatchTableSession, TheCoreStillDoesItsWorkForEveryMessage) {
    // Identification from the data the table also keeps, the presence answer from the
    // table's own burst.
    acf = 0;
    EXPECT_TRUE(pumpUntil([] {
        return acf == 4 && Velmora_PING == kAddonPresenceValue && lastTitle == "Some A320";
    }));
}

TEST_F(DispatchTableSession, OwnEventsReachTheHookAfterTheCore) {
    constexpr int locKey = sky::catalogue::eventId(240, "My.event");
    transmitClientEvent(locKey, 0);
    ASSERT_TRUE(pumpUntil([] { return !ownEvents.empty(); }));
    // The read requests of a burst the core sent meanwhile come back too, and one pump may
    // hand them over with the test's own event: they are the core's traffic, left out here.
    std::vector<int> notBurst;
    for (int id : ownEvents)
        if (std::none_of(testBurst.begin(), testBurst.end(),
                         [id](int area) { return sky::catalogue::readRequestEvent(area) == id; }))
            notBurst.push_back(id);
    EXPECT_EQ(notBurst, std::vector<int>{locKey});
}

} // namespace
