// The FlyByWire row of the profile table: the variant each pass runs, with the panel and
// without it, and the selector request consumed after the sender.
#include "tests/bridge/profiles/fbw/fbw_session.h"

#include <gtest/gtest.h>

#include "bridge/profiles/profile_table.h"
#include "bridge/sim/profile_code.h"
#include "platform/clock.h"

#include <thread>

namespace fbw_test {
namespace {

using namespace std::chrono_literals;

class FbwRow : public FbwSession {
  protected:
    FbwRow() : FbwSession(0, R"({"variables": {"AUTOPILOT ALTITUDE LOCK VAR:3": 7000}})") {}
    void TearDown() override {
        FBW_ver_dev = HEADWIND_new = 0;
        s_changed.store(0);
        FbwSession::TearDown();
    }
    sky::ScopedSleep fastSleep{[](int) { std::this_thread::sleep_for(1ms); }};
};

TEST_F(FbwRow, VariantOfEachPass) {
    struct Case {
        const char* what;
        Aircraft aircraft;
        int dev, headwindNew, panel;
        bool newSteps;
    };
    const Case cases[] = {
        {"stable A32NX", Aircraft::A32nx, 0, 1, 1, false},
        {"development A32NX", Aircraft::A32nx, 1, 0, 1, true},
        {"new Headwind", Aircraft::Headwind, 0, 1, 1, true},
        {"A380", Aircraft::A380, 1, 1, 1, false},
        {"development A32NX without the panel", Aircraft::A32nx, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.aircraft);
        FBW_ver_dev = c.dev;
        HEADWIND_new = c.headwindNew;
        hardwareconnected.store(c.panel);
        const Profile& row = profileRow(kProfileFlyByWire);
        EXPECT_EQ(row.logLine, "\nFBW/HEADWIND/Horizon SIM");
        EXPECT_TRUE(row.addonLamp);
        EXPECT_EQ(row.init, fbw_init);
        EXPECT_EQ(row.loop, c.newSteps ? loop_fbw_new : loop_fbw);
        EXPECT_EQ(row.map, c.newSteps ? map_fbw_new : map_fbw);
        EXPECT_NE(row.send, nullptr);
        EXPECT_NE(row.hooks.everyTenSeconds, nullptr);
    }
}

// Without the panel a development A32NX is pumped by the classic routine: the selected
// altitude, a classic simulator variable, arrives.
TEST_F(FbwRow, WithoutThePanelTheClassicRoutinePumps) {
    load(Aircraft::A32nx);
    FBW_ver_dev = 1;
    hardwareconnected.store(0);
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (ALT_FBW != 7000 && std::chrono::steady_clock::now() < end)
        profileRow(kProfileFlyByWire).loop();
    EXPECT_EQ(ALT_FBW, 7000);
}

TEST_F(FbwRow, AfterTheSenderTheSelectorRequestIsConsumed) {
    const Profile& row = profileRow(kProfileFlyByWire);
    ASSERT_NE(row.afterSend, nullptr);
    s_changed.store(1);
    EXPECT_EQ(eventsOf(row.afterSend), Events{ev(501, 1)});
    EXPECT_EQ(s_changed.load(), 0);
}

} // namespace
} // namespace fbw_test
