// The FSLabs dispatch routine in a real session with the simulator stand-in: every read-back it
// stores, truncated toward zero, the core's answers it shares, what it leaves alone, and its
// burst of read requests.
#include "tests/bridge/profiles/fsl/fsl_session.h"
#include "tests/support/profile_dispatch.h"

#include <gtest/gtest.h>

#include "bridge/sim/dispatch_core.h"
#include "bridge/sim/identification.h"
#include "platform/clock.h"

#include <array>
#include <chrono>
#include <functional>
#include <thread>

namespace fsl_test {
namespace {

using namespace std::chrono_literals;

// The read-backs by area, from area 227 on.
const std::array<int*, 50> readBacks{
    &FSL_FCU_SPD_OUT,          &FSL_FCU_SPD_MAN_OUT,     &FSL_FCU_SPD_DASH_OUT,
    &FSL_FCU_SPD_MACH_OUT,     &FSL_FCU_HDG_OUT,         &FSL_FCU_HDG_MAN_OUT,
    &FSL_FCU_HDG_DASH_OUT,     &FSL_FCU_ALT_OUT,         &FSL_FCU_ALT_MAN_OUT,
    &FSL_FCU_VS_OUT,           &FSL_FCU_VS_DASH_OUT,     &FSL_FCU_VS_FPA_OUT,
    &FSL_ANN_LT_OUT,           &FSL_FCU_AP1_OUT,         &FSL_FCU_AP2_OUT,
    &FSL_FCU_LOC_OUT,          &FSL_FCU_ATHR_OUT,        &FSL_FCU_EXPED_OUT,
    &FSL_FCU_APPR_OUT,         &FSL_FCU_ALT_INC_OUT,     &FSL_EFIS_1_BARO_OUT,
    &FSL_EFIS_1_BARO_UNIT_OUT, &FSL_EFIS_1_BARO_STD_OUT, &FSL_EFIS_1_BARO_MODE_OUT,
    &FSL_EFIS_1_CSTR_OUT,      &FSL_EFIS_1_WPT_OUT,      &FSL_EFIS_1_VORD_OUT,
    &FSL_EFIS_1_NDB_OUT,       &FSL_EFIS_1_ARPT_OUT,     &FSL_EFIS_1_FD_OUT,
    &FSL_EFIS_1_LS_OUT,        &FSL_EFIS_1_RANGE_OUT,    &FSL_EFIS_1_MODE_OUT,
    &FSL_EFIS_1_ADF1_OUT,      &FSL_EFIS_1_ADF2_OUT,     &FSL_EFIS_2_BARO_OUT,
    &FSL_EFIS_2_BARO_UNIT_OUT, &FSL_EFIS_2_BARO_STD_OUT, &FSL_EFIS_2_BARO_MODE_OUT,
    &FSL_EFIS_2_CSTR_OUT,      &FSL_EFIS_2_WPT_OUT,      &FSL_EFIS_2_VORD_OUT,
    &FSL_EFIS_2_NDB_OUT,       &FSL_EFIS_2_ARPT_OUT,     &FSL_EFIS_2_FD_OUT,
    &FSL_EFIS_2_LS_OUT,        &FSL_EFIS_2_RANGE_OUT,    &FSL_EFIS_2_MODE_OUT,
    &FSL_EFIS_2_ADF1_OUT,      &FSL_EFIS_2_ADF2_OUT,
};

std::string areaOf(int index) {
    return std::string(sky::catalogue::areaName(227 + index));
}

class FslDispatch : public FslSession {
  protected:
    explicit FslDispatch(std::string scenario = R"({"edition": "MSFS 2024"})")
        : FslSession(0, std::move(scenario)) {}

    // Runs FSLabs loop steps until `done` holds.
    static bool runUntil(const std::function<bool()>& done) {
        return sky::test::runUntil(loop_FSL, done);
    }

    sky::ScopedSleep fastSleep{[](int) { std::this_thread::sleep_for(1ms); }};
};

// Each area gets a value of its own a fraction above its row number: stored truncated to it.
TEST_F(FslDispatch, StoresEveryReadBackTruncated) {
    for (std::size_t i = 0; i < readBacks.size(); ++i)
        sim->setArea(areaOf(static_cast<int>(i)), static_cast<double>(i + 1) + 0.9);
    ASSERT_TRUE(runUntil([] { return *readBacks.back() == static_cast<int>(readBacks.size()); }));
    for (std::size_t i = 0; i < readBacks.size(); ++i)
        EXPECT_EQ(*readBacks[i], static_cast<int>(i + 1)) << areaOf(static_cast<int>(i));
}

TEST_F(FslDispatch, TruncatesTowardZeroAndKeepsTheCoreAnswers) {
    A320v2_SPD = 0;
    inibuilds_a320 = 0;
    const struct {
        const char* area;
        double value;
        std::function<bool()> stored;
    } cases[] = {
        {"Velmora_FSL_FCU_AP1_OUT", 80.0, [] { return FSL_FCU_AP1_OUT == 80; }},
        {"Velmora_FSL_FCU_AP1_OUT", 44.9, [] { return FSL_FCU_AP1_OUT == 44; }},
        {"Velmora_FSL_FCU_VS_OUT", -2.7, [] { return FSL_FCU_VS_OUT == -2; }},
        {"Velmora_FSL_FCU_ALT_OUT", 1e12, [] { return FSL_FCU_ALT_OUT == 2147483647; }},
        {"Velmora_A320v2_SPD", 250, [] { return inibuilds_a320 == 1 && A320v2_SPD == 250; }},
        {"Velmora_FSL_STATE", 3, [] { return FSL_STATE == 3; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        sim->setArea(c.area, c.value);
        EXPECT_TRUE(runUntil(c.stored));
    }
}

// The read requests of the burst, in order: first event id, first add-on slot, how many.
const Events expectedBurst = sky::test::readRequests({{854, 277, 1},
                                                      {499, 118, 1},
                                                      {345, 74, 1},
                                                      {349, 77, 1},
                                                      {277, 19, 1},
                                                      {355, 48, 1},
                                                      {744, 227, 50}});

TEST_F(FslDispatch, BurstAsksForTheFslReadBacksOnEverySixthHeartbeat) {
    ASSERT_EQ(expectedBurst.size(), 56u);
    ASSERT_TRUE(runUntil([&] { return events().size() >= 2 * expectedBurst.size(); }));
    // Nothing else goes out: the record is the burst, again and again.
    sky::test::expectBursts(events(), expectedBurst);
}

// Without the add-on: nothing answers, no burst goes out, only what the test sends comes back.
class FslDispatchQuiet : public FslDispatch {
  protected:
    FslDispatchQuiet()
        : FslDispatch(R"js({"edition": "MSFS 2024", "atc_model": "", "title": "A330-300 (GE)",
                            "addon": {"installed": false}})js") {}

    // Pumps the FSLabs routine until the simulator has handed back a marker event sent after
    // everything before it.
    bool pumpPastMarker() {
        markerBack = false;
        transmitClientEvent(markerEvent, 1);
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!markerBack && std::chrono::steady_clock::now() < end) {
            SimConnect_CallDispatch(hSimconnect, pump, nullptr);
            std::this_thread::sleep_for(1ms);
        }
        return markerBack;
    }

  private:
    static constexpr int markerEvent = 872;
    static inline bool markerBack = false;
    static void pump(SIMCONNECT_RECV* p, DWORD cb, void* context) {
        if (p->dwID == SIMCONNECT_RECV_ID_EVENT &&
            reinterpret_cast<SIMCONNECT_RECV_EVENT*>(p)->uEventID == markerEvent)
            markerBack = true;
        dispatchRoutineFSL(p, cb, context);
    }
};

// The simulator hands the bridge its own events back: none of them does anything here, the
// stock profile's LOC and APPR answers included, and nothing is sent in answer.
TEST_F(FslDispatchQuiet, EventNotificationsChangeNothing) {
    for (std::size_t i = 0; i < readBacks.size(); ++i) *readBacks[i] = static_cast<int>(i) + 7;
    FSL_STATE = 3;
    inibuilds_a320 = 0;
    const int started = MSFS_started;
    const struct {
        int id;
        int data;
    } sent[] = {{854, 3}, {794, 0}, {819, 10}, {831, 1}, {240, 0}, {251, 0}};
    for (const auto& e : sent) transmitClientEvent(e.id, e.data);
    ASSERT_TRUE(pumpPastMarker());
    for (std::size_t i = 0; i < readBacks.size(); ++i)
        EXPECT_EQ(*readBacks[i], static_cast<int>(i) + 7) << areaOf(static_cast<int>(i));
    EXPECT_EQ(FSL_STATE, 3);
    EXPECT_EQ(inibuilds_a320, 0);
    EXPECT_EQ(MSFS_started, started);
    Events expected;
    for (const auto& e : sent) expected.push_back(ev(e.id, e.data));
    expected.push_back(ev(872, 1));
    EXPECT_EQ(events(), expected);
}

// Under this routine the A330 title test does not run: a TITLE item changes nothing.
TEST_F(FslDispatchQuiet, TitleChangesNothing) {
    INI_RR = 0;
    ASSERT_TRUE(runUntil([] { return INI_RR == 1; }));
    acf = 6;
    ASSERT_TRUE(pumpPastMarker());
    const auto end = std::chrono::steady_clock::now() + 300ms;
    while (std::chrono::steady_clock::now() < end) loop_FSL();
    EXPECT_EQ(acf, 6);
}

} // namespace
} // namespace fsl_test
