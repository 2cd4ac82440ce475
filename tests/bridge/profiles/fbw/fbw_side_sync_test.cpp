// The FlyByWire side sync on the new interface: the first officer's baro setting brought to
// the captain's, the two settings compared in hPa x16 whatever unit each side shows; and on
// the FlyByWire scenario, the first officer's side answering.
#include "tests/bridge/profiles/fbw/fbw_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

namespace fbw_test {
namespace {

const Events newList = {ev(729), ev(730), ev(731), ev(733), ev(734), ev(735)};

Events withList(const Events& after) {
    Events all = newList;
    all.insert(all.end(), after.begin(), after.end());
    return all;
}

class FbwSideSync : public FbwSession {
  protected:
    void SetUp() override {
        FbwSession::SetUp();
        FBW_ver_dev = 1; // a development A32NX: the new interface
    }
    void TearDown() override {
        FBW_ver_dev = 0;
        FbwSession::TearDown();
    }
};

TEST_F(FbwSideSync, BaroOfTheFirstOfficerFollowsTheCaptain) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float captain, firstOfficer;
        int captain16, firstOfficer16;
        Events after;
    };
    const Case cases[] = {
        {"29.92 inHg against 1013 hPa", 29.92f, 1013, 16213, 16208, {ev(702, 16213)}},
        {"both at 1013 hPa", 1013, 1013, 16208, 16208, {}},
        {"both at 29.92 inHg", 29.92f, 29.92f, 16213, 16213, {}},
        {"29.92 inHg against 1013.3125 hPa: the same setting",
         29.92f,
         1013.3125f,
         16213,
         16213,
         {}},
        {"100 is still inHg", 100, 1013, 54190, 16208, {ev(702, 54190)}},
        {"1020 hPa against 1013 hPa", 1020, 1013, 16320, 16208, {ev(702, 16320)}},
        {"no captain's setting published yet", 0, 1013, 0, 16208, {}},
        {"a captain's NaN is no setting", nan, 1013, 0, 16208, {}},
        {"a first officer's NaN is still set", 1013, nan, 16208, 0, {ev(702, 16208)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FBW_EFIS_L_BARO = c.captain;
        FBW_EFIS_R_BARO = c.firstOfficer;
        EXPECT_EQ(eventsOf(efisBothFbw), withList(c.after));
        EXPECT_EQ(EFIS_L_BARO_FBW, c.captain16);
        EXPECT_EQ(EFIS_R_BARO_FBW, c.firstOfficer16);
    }
}

TEST_F(FbwSideSync, HugeReadBacksStayDefined) {
    FBW_EFIS_L_BARO = std::numeric_limits<float>::max();
    FBW_EFIS_R_BARO = -std::numeric_limits<float>::max();
    eventsOf(efisBothFbw);
    EXPECT_EQ(EFIS_L_BARO_FBW, std::numeric_limits<int>::max());
    EXPECT_EQ(EFIS_R_BARO_FBW, std::numeric_limits<int>::min());
}

TEST_F(FbwSideSync, ClassicInterfaceHasNoBaroStep) {
    FBW_ver_dev = 0;
    FBW_EFIS_L_BARO = 29.92f;
    FBW_EFIS_R_BARO = 1020;
    EXPECT_EQ(eventsOf(efisBothFbw),
              (Events{ev(539), ev(538), ev(540), ev(537), ev(535), ev(536)}));
}

std::string shippedScenario() {
    std::ifstream in(std::filesystem::path(SKY_SOURCE_DIR) /
                     "tools/simulator/scenarios/fbw-a20n-2020.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// On the FlyByWire scenario with the first officer at 1020 hPa, the sync's baro event brings
// that side to the captain's 29.92 inHg, and the next sync has nothing more to set.
class FbwSideSyncOnScenario : public FbwSession {
  protected:
    FbwSideSyncOnScenario() : FbwSession(0, shippedScenario()) {}
    void TearDown() override {
        FBW_ver_dev = 0;
        FbwSession::TearDown();
    }

    // Pumps the new routine until `done` holds (or 5 s).
    bool pumpUntil(const std::function<bool()>& done) {
        using namespace std::chrono_literals;
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!done() && std::chrono::steady_clock::now() < end) {
            SimConnect_CallDispatch(hSimconnect, dispatchRoutinefbw_new, nullptr);
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }
    // The add-on's read-backs of both sides' baro, asked for as the burst does.  Returns once
    // the stand-in has the requests, so that they never fall into a later action's events.
    void readBaros() {
        eventsOf([] {
            for (int area : {180, 181}) // these areas are their own add-on slots
                transmitClientEvent(sky::catalogue::readRequestEvent(area), area);
        });
    }
};

TEST_F(FbwSideSyncOnScenario, FirstOfficersBaroComesToTheCaptains) {
    FBW_ver_dev = 1;
    sim->setArea("Velmora_FBW_EFIS_R_BARO_OUT", 1020);
    readBaros();
    ASSERT_TRUE(pumpUntil([] { return FBW_EFIS_R_BARO == 1020 && FBW_EFIS_L_BARO > 29; }));
    EXPECT_EQ(eventsOf(efisBothFbw), withList({ev(702, 16213)}));
    readBaros();
    ASSERT_TRUE(pumpUntil([] { return FBW_EFIS_R_BARO < 1020; }));
    EXPECT_FLOAT_EQ(FBW_EFIS_R_BARO, 1013.3125f);
    EXPECT_EQ(eventsOf(efisBothFbw), newList);
}

} // namespace
} // namespace fbw_test
