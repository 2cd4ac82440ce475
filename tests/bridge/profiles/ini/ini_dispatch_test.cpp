// The iniBuilds dispatch routine in a real session with the simulator stand-in: every value it
// stores, with its conversion, the areas it leaves alone, the altimeter settings of each side,
// and its burst of read requests on every 11th heartbeat.
#include "tests/bridge/profiles/ini/ini_session.h"
#include "tests/support/profile_dispatch.h"

#include <gtest/gtest.h>

#include "bridge/sim/sim_messages.h"
#include "platform/clock.h"

#include <variant>

namespace ini_test {
namespace {

using namespace std::chrono_literals;
namespace cat = sky::catalogue;
using sky::test::given;
using sky::test::kept;

// Where one area's value goes.
struct Row {
    int area;
    sky::test::ReadBack value;
};

const std::vector<Row> rows = {
    {58, &A320v2_ISINMACH},    {59, &A320v2_MANAGEDSPD},
    {60, &A320v2_HDG},         {61, &A320v2_HDGTRK},
    {62, &A320v2_ALT},         {63, &A320v2_ALTINC},
    {64, &A320v2_VS},          {65, &A320v2_FPA},
    {66, &A320v2_AP1},         {67, &A320v2_AP2},
    {68, &A320v2_ATHR},        {69, &A320v2_LOC},
    {70, &A320v2_EXPED},       {71, &A320v2_APPR},
    {72, &A320v2_FD1},         {73, &A320v2_FD2},
    {74, &A320v2_LS1},         {75, &A320v2_LS2},
    {76, &A320v2_TRK},         {81, &A320v2_SPD_dash_update},
    {82, &A320v2_ANNLT},       {112, &A320v2_SPDDASH},
    {113, &A320v2_SPDDOT},     {114, &A320v2_HDGDASH},
    {115, &A320v2_HDGDOT},     {116, &A320v2_ALTDOT},
    {117, &A320v2_VSDASH},     {144, &INI_EFIS_CSTR},
    {145, &INI_EFIS_WPT},      {146, &INI_EFIS_VORD},
    {147, &INI_EFIS_NDB},      {148, &INI_EFIS_ARPT},
    {149, &INI_EFIS_BAROMODE}, {150, &INI_EFIS_NDMODE},
    {151, &INI_EFIS_NDRANGE},  {152, &INI_EFIS_NAVAID1},
    {153, &INI_EFIS_NAVAID2},  {154, &INI_EFIS_HGHPA},
    {155, &INI_ECAM_CSTR},     {156, &INI_ECAM_WPT},
    {157, &INI_ECAM_VORD},     {158, &INI_ECAM_NDB},
    {159, &INI_ECAM_ARPT},     {160, &INI_ECAM_BAROMODE},
    {161, &INI_ECAM_NDMODE},   {162, &INI_ECAM_NDRANGE},
    {163, &INI_ECAM_NAVAID1},  {164, &INI_ECAM_NAVAID2},
    {165, &INI_ECAM_HGHPA},    {166, &INI_ND},
    {179, &INI_BEL_ALT},       {280, &INI_VOR1_CP_OUT},
    {281, &INI_VOR2_CP_OUT},   {282, &INI_VOR1_FO_OUT},
    {283, &INI_VOR2_FO_OUT},
};

double stored(const Row& r) {
    return sky::test::stored(r.value);
}
std::string areaName(int area) {
    return std::string(cat::areaName(area));
}

class IniDispatch : public IniSession {
  protected:
    IniDispatch()
        : IniSession(0, R"({"edition": "MSFS 2024",
                            "variables": {"KOHLSMAN SETTING MB:1": 1013, "KOHLSMAN SETTING HG:1": 29.92,
                                          "KOHLSMAN SETTING MB:2": 1013, "KOHLSMAN SETTING HG:2": 29.92}})") {
    }

    // Runs iniBuilds loop steps until `done` holds.
    static bool runUntil(const std::function<bool()>& done) {
        return sky::test::runUntil(loop_INI, done);
    }

    // All stored values, in the order of `rows`.
    static std::vector<double> snapshot() {
        std::vector<double> values;
        for (const Row& r : rows) values.push_back(stored(r));
        return values;
    }

    sky::ScopedSleep fastSleep{[](int) { std::this_thread::sleep_for(1ms); }};
};

// Each area gets a value of its own, kept with its conversion.
TEST_F(IniDispatch, StoresEveryValueWithItsConversion) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        sim->setArea(areaName(rows[i].area), given(i, rows[i].value));
    ASSERT_TRUE(runUntil([&] { return stored(rows.back()) == static_cast<double>(rows.size()); }));
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(stored(rows[i]), kept(i, rows[i].value)) << areaName(rows[i].area);
}

TEST_F(IniDispatch, IntsTruncateTowardZeroAndTwoAreasShareTheHeadingDashes) {
    const struct {
        int area;
        double value;
        std::function<bool()> stored;
    } cases[] = {
        {60, 1.9, [] { return A320v2_HDG == 1; }},
        {60, -1.9, [] { return A320v2_HDG == -1; }},
        {65, -2.46, [] { return A320v2_FPA == -2.46f; }},
        {57, 250.5, [] { return A320v2_SPD == 250.5f && inibuilds_a320 == 1; }},
        // The later of areas 77 and 114 decides.
        {77, 1, [] { return A320v2_HDGDASH == 1; }},
        {114, 0, [] { return A320v2_HDGDASH == 0; }},
        {77, 1, [] { return A320v2_HDGDASH == 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(areaName(c.area) + " " + std::to_string(c.value));
        sim->setArea(areaName(c.area), c.value);
        EXPECT_TRUE(runUntil(c.stored));
    }
}

// Area 78 is asked for but not kept.
TEST_F(IniDispatch, AnAreaItDoesNotKeepChangesNothing) {
    ASSERT_TRUE(runUntil([] { return INI_EFIS_BARO_HPA == 1013.0f; }));
    const auto before = snapshot();
    sim->setArea(areaName(78), 5);
    sim->setArea(areaName(280), 1); // behind it: once stored, area 78 has passed
    ASSERT_TRUE(runUntil([] { return INI_VOR1_CP_OUT == 1; }));
    auto after = snapshot();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].area == 280) after[i] = before[i]; // the VOR itself
    EXPECT_EQ(after, before);
}

TEST_F(IniDispatch, EachAltimeterSettingGoesToItsOwnSide) {
    ASSERT_TRUE(runUntil([] {
        return INI_EFIS_BARO_HPA == 1013.0f && INI_EFIS_BARO_HG == 29.92f &&
               INI_ECAM_BARO_HPA == 1013.0f && INI_ECAM_BARO_HG == 29.92f;
    }));
    sim->setVariable("KOHLSMAN SETTING MB:2", 1009.5);
    ASSERT_TRUE(runUntil([] { return INI_ECAM_BARO_HPA == 1009.5f; }));
    EXPECT_EQ(INI_EFIS_BARO_HPA, 1013.0f);
    EXPECT_EQ(INI_EFIS_BARO_HG, 29.92f);
    EXPECT_EQ(INI_ECAM_BARO_HG, 29.92f);
}

// The read requests of the burst, in order: first event id, first add-on slot, how many.
const Events expectedBurst = sky::test::readRequests({{854, 277, 1},
                                                      {277, 19, 1},
                                                      {341, 46, 1},
                                                      {342, 47, 1},
                                                      {345, 74, 1},
                                                      {355, 48, 26},
                                                      {499, 118, 1},
                                                      {493, 112, 6},
                                                      {502, 119, 3},
                                                      {569, 144, 22},
                                                      {652, 179, 1},
                                                      {858, 278, 7}});

// Heartbeats as the routine sees them, and the heartbeat counts at which a burst went out.
int heartbeats = 0;
std::vector<int> burstAt;
void countingDispatch(SIMCONNECT_RECV* p, DWORD cb, void* context) {
    const auto area = clientDataArea(p, cb);
    const bool heartbeat = area && area->id == cat::kAreaHeartbeat;
    dispatchRoutineINI(p, cb, context);
    if (!heartbeat) return;
    ++heartbeats;
    if (delay_WASM == 0) burstAt.push_back(heartbeats);
}

TEST_F(IniDispatch, BurstAsksForTheIniBuildsValuesOnEveryEleventhHeartbeat) {
    const Events& burst = expectedBurst;
    ASSERT_EQ(burst.size(), 71u);
    delay_WASM = 0;
    heartbeats = 0;
    burstAt.clear();
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (burstAt.size() < 2 && std::chrono::steady_clock::now() < end) {
        SimConnect_CallDispatch(hSimconnect, countingDispatch, nullptr);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(burstAt, (std::vector<int>{11, 22}));
    // Nothing else goes out: the record is the burst, twice.
    sky::test::expectBursts(eventsSince(0), burst);
}

} // namespace
} // namespace ini_test
