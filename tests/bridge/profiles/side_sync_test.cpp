// The EFIS side sync of every profile row as the simulator worker runs it (EFIS_both with the
// row's hook), and the ND selector sync after the sender: the events the stand-in receives.
#include "bridge/display/efis_sync.h"
#include "bridge/options/options.h"
#include "bridge/panel/panel_input.h"
#include "bridge/panel/panel_link.h"
#include "bridge/profiles/fbw/fbw.h"
#include "bridge/profiles/fbw/fbw_build_info.h"
#include "bridge/profiles/fenix/fenix.h"
#include "bridge/profiles/fsl/fsl.h"
#include "bridge/profiles/ini/ini.h"
#include "bridge/profiles/kit/sync_latches.h"
#include "bridge/profiles/profile_table.h"
#include "bridge/profiles/stock/stock.h"
#include "bridge/sim/identification.h"
#include "bridge/sim/profile_code.h"
#include "tests/support/profile_events.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using sky::test::ev;
using sky::test::Events;

// Which FlyByWire aircraft and build.
struct FbwForm {
    // The zero defaults let a case name just the flags it sets; {} means no FlyByWire aircraft at
    // all.
    int a380 = 0, a32nx = 0, headwind = 0, dev = 0, headwindNew = 0;
};

// Writes all five flags each time, so nothing from the previous case stays set.
void loadFbw(FbwForm f) {
    FBW_380 = f.a380;
    FBW_320 = f.a32nx;
    HEADWIND = f.headwind;
    FBW_ver_dev = f.dev;
    HEADWIND_new = f.headwindNew;
}

// Every family's read-backs at their start values (both sides alike), an A320-class aircraft,
// both sides driven with the module present and the default selector.
void startState() {
    // The families keep their read-backs in globals that outlive a test, so all of them are reset
    // here, whichever profile the test then runs. The FSLabs case depends on it: that sync sends
    // nothing only while both sides are alike.
    stockStartState();
    fbwStartState();
    fenixStartState();
    iniStartState();
    fslStartState();
    FBW_FD_SYNC = FBW_LS_SYNC = 0;
    loadFbw({});
    acf.store(1);
    baro_initial_brute = 0;
    baro_value = 0;
    efis_c_status.store(0);
    efis_s_status.store(0);
    EFIS_connected.store(1);
    s_changed.store(0);
}

// Runs the sync hooks against a simulator session and resets the shared globals both before and
// after each test.
class SideSync : public sky::test::EventSession {
  protected:
    SideSync() : EventSession(0, R"({"addon": {"installed": false}})") {}
    void SetUp() override {
        EventSession::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so the check is
        // needed to stop here as well.
        if (HasFatalFailure()) return;
        startState();
    }
    void TearDown() override {
        startState();
        EventSession::TearDown();
    }

    // The side sync the simulator worker runs for profile `aircraft`.
    Events sideSyncOf(std::int32_t aircraft) {
        // Takes the hook from the profile's table row instead of calling a family's function
        // directly, so a row wired to the wrong sync fails too.
        return eventsOf([aircraft] { EFIS_both(profileRow(aircraft).hooks.efisSync); });
    }
};

// Builds a list of events that carry ev's default data; events with other data are written out
// with ev(id, data).
Events eventList(std::initializer_list<int> ids) {
    Events out;
    for (int id : ids) out.push_back(ev(id));
    return out;
}

Events concat(Events a, const Events& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The order in these lists is part of the expectation and does not follow the numbers: 644 comes
// last here, and the classic list starts with 539 before 538.
const Events a380List = eventList({645, 646, 647, 644});
const Events newList = eventList({729, 730, 731, 733, 734, 735});
const Events classicList = eventList({539, 538, 540, 537, 535, 536});

TEST_F(SideSync, EachProfilesFixedListWithTheModuleOnly) {
    struct Case {
        const char* what;
        std::int32_t aircraft;
        FbwForm fbw;
        Events expected;
    };
    // The development flag picks the new list for the A32NX, and headwindNew does so for the
    // Headwind. The A380 sends its own four events first and then one of the two lists: with a380,
    // a32nx and dev set that is 645, 646, 647, 644, then 729 to 731 and 733 to 735, ten events in
    // all.
    const Case cases[] = {
        {"unsupported", kProfileUnsupported, {}, {}},
        {"stock", kProfileStock, {}, eventList({527, 528})},
        {"FlyByWire A32NX, stable build: classic", kProfileFlyByWire, {.a32nx = 1}, classicList},
        {"FlyByWire A32NX, development build: new",
         kProfileFlyByWire,
         {.a32nx = 1, .dev = 1},
         newList},
        {"Headwind, older build: classic", kProfileFlyByWire, {.headwind = 1}, classicList},
        {"Headwind, newer build: new",
         kProfileFlyByWire,
         {.headwind = 1, .headwindNew = 1},
         newList},
        {"A380 on the classic interface",
         kProfileFlyByWire,
         {.a380 = 1},
         concat(a380List, classicList)},
        {"A380 on the new interface",
         kProfileFlyByWire,
         {.a380 = 1, .a32nx = 1, .dev = 1},
         concat(a380List, newList)},
        {"Fenix: the second navaid before the first",
         kProfileFenix,
         {},
         eventList({557, 558, 559, 560, 561, 562, 563, 565, 564, 566})},
        {"iniBuilds", kProfileIniBuilds, {}, eventList({622})},
        {"FSLabs: sides alike, nothing to press", kProfileFsLabs, {}, {}},
    };
    for (const Case& c : cases) {
        // The second pass repeats the same aircraft with the module absent, and then even a
        // profile with a list must send nothing.
        for (int module : {1, 0}) {
            SCOPED_TRACE(std::string(c.what) + (module == 1 ? "" : ", without the EFIS module"));
            loadFbw(c.fbw);
            EFIS_connected.store(module);
            EXPECT_EQ(sideSyncOf(c.aircraft), module == 1 ? c.expected : Events{});
        }
    }
}

// Tries the codes just past each end of the table, where the row lookup must still return a row
// whose sync sends nothing.
TEST_F(SideSync, ProfileCodeOutsideTheTableSendsNothing) {
    EXPECT_EQ(sideSyncOf(kProfileCount), Events{});
    EXPECT_EQ(sideSyncOf(-1), Events{});
}

// Goes through every combination of profile, selector and module. An event is due only with
// selector 0, the module present and a FlyByWire or Fenix profile, and the two use different
// events, 501 and 500, both with data 1.
TEST_F(SideSync, NdSelectorByProfileOptionAndModule) {
    for (std::int32_t aircraft = kProfileUnsupported; aircraft < kProfileCount; ++aircraft) {
        for (int selector : {0, 1}) {
            for (int module : {1, 0}) {
                SCOPED_TRACE("profile " + std::to_string(aircraft) + ", selector " +
                             std::to_string(selector) + ", module " + std::to_string(module));
                efis_s_status.store(selector);
                EFIS_connected.store(module);
                Events expected;
                if (selector == 0 && module == 1 && aircraft == kProfileFlyByWire)
                    expected = {ev(501, 1)};
                if (selector == 0 && module == 1 && aircraft == kProfileFenix)
                    expected = {ev(500, 1)};
                EXPECT_EQ(eventsOf([aircraft] { ND_sync(aircraft); }), expected);
            }
        }
    }
}

// The FlyByWire and Fenix rows consume a selector change once, after the sender; the other
// rows have no selector to bring and leave the request alone.
TEST_F(SideSync, SelectorChangeConsumedOnceByTheRowsWithAnNdSelector) {
    struct Case {
        std::int32_t aircraft;
        Events once;
    };
    const Case cases[] = {{kProfileFlyByWire, {ev(501, 1)}}, {kProfileFenix, {ev(500, 1)}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aircraft);
        const Profile& row = profileRow(c.aircraft);
        // ASSERT rather than EXPECT, because the hook is called just below and a null one must end
        // the test first.
        ASSERT_NE(row.afterSend, nullptr);
        // The flag is the whole request: the first call sends the event and sets it back to 0, so
        // the second call finds nothing to do.
        s_changed.store(1);
        EXPECT_EQ(eventsOf(row.afterSend), c.once);
        EXPECT_EQ(s_changed.load(), 0);
        EXPECT_EQ(eventsOf(row.afterSend), Events{});
    }
    // With the alternate selector the change is consumed without an event.
    efis_s_status.store(1);
    // The flag must be cleared even when no event goes out; otherwise the old request would still
    // be pending when the selector returns to the default.
    s_changed.store(1);
    EXPECT_EQ(eventsOf(profileRow(kProfileFenix).afterSend), Events{});
    EXPECT_EQ(s_changed.load(), 0);
    for (std::int32_t aircraft :
         {kProfileUnsupported, kProfileStock, kProfileIniBuilds, kProfileFsLabs})
        EXPECT_EQ(profileRow(aircraft).afterSend, nullptr) << aircraft;
}

} // namespace
