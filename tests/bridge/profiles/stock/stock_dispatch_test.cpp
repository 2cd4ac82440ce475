// The stock dispatch routine in a real session with the simulator stand-in flying the stock
// aircraft scenario: the values it stores, its burst, the title rule and the LOC/APPR answers.
#include "bridge/profiles/stock/stock.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/options/options.h"
#include "bridge/panel/panel_link.h"
#include "bridge/sim/addon_presence.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/dispatch_core.h"
#include "bridge/sim/session.h"
#include "bridge/sim/sim_commands.h"
#include "platform/clock.h"
#include "tests/support/family_session.h"

namespace {

using namespace std::chrono_literals;

// The stock aircraft scenario's text.
std::string stockScenario() {
    // The path starts from the source directory, so the test does not depend on the directory it
    // is run from.
    std::ifstream in(std::filesystem::path(SKY_SOURCE_DIR) /
                     "tools/simulator/scenarios/stock-a20n-2024.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every stock value 0 and the panel side at its start: what the routine stores is then this
// test's session's alone.
void startState() {
    // The tests wait for stored values to reach a target. A value left by an earlier test could
    // satisfy such a wait at once, before this session has delivered anything.
    stockStartState();
    sky::test::panelStartState();
}

class StockDispatch : public sky::test::FamilySession<startState> {
  protected:
    StockDispatch() : FamilySession(0, stockScenario()) {}

    // Runs stock loop steps until `done` holds (at most 5 s).
    bool runUntil(const std::function<bool()>& done) {
        // The condition is tested before the first step, so one that already holds returns true
        // without running the loop. The steady clock keeps the limit independent of changes to the
        // system time. The limit is checked between steps, and false means it ran out.
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            loop_stock();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // For the fixture's lifetime, a sleep requested through the platform clock takes about 1 ms
    // whatever length was asked for, which keeps the many loop steps within the limit of runUntil.
    sky::ScopedSleep fastSleep{[](int) { std::this_thread::sleep_for(1ms); }};
};

TEST_F(StockDispatch, StoresTheAutopilotValuesAndTheAddonAnswers) {
    sim->setVariable("AUTOPILOT VERTICAL HOLD VAR:3", -1800.0);
    sim->setVariable("AUTOPILOT SPEED SLOT INDEX", 2.0);
    // Waits for the two values written above, then checks the scenario's other autopilot values
    // without a further wait.
    ASSERT_TRUE(runUntil([] { return VS_STOCK == -1800.0f && SPDDOT_STOCK == 2; }));
    EXPECT_EQ(SPD_STOCK, 250.0f);
    EXPECT_EQ(MACH_STOCK, 0.78f);
    EXPECT_EQ(HDG_STOCK, 270.0f);
    EXPECT_EQ(ALT_STOCK, 5000.0f);
    EXPECT_EQ(FD_STOCK, 1);
    EXPECT_EQ(STOCK_EFIS_BARO_HPA, 1013.0f);
    EXPECT_EQ(STOCK_EFIS_BARO_HG, 29.92f);

    // The add-on's answers arrive after the first burst, in its order (area 123 last).
    ASSERT_TRUE(runUntil([] { return ALTINC_STOCK == 100 && STOCK_ECAM_NAVAID_2 == 1; }));
    EXPECT_EQ(SPDDASH_STOCK, 1);
    EXPECT_EQ(VSDASH_STOCK, 3);
    EXPECT_EQ(STOCK_EFIS_CSTR, 1);
    EXPECT_EQ(STOCK_EFIS_NDRANGE, 2);
    EXPECT_EQ(STOCK_EFIS_BARO_HGHPA, 1.0f);
    EXPECT_EQ(STOCK_EFIS_NDMODE, 3);
}

TEST_F(StockDispatch, AddonValuesAreTruncatedTowardZero) {
    // The three values tell truncation from other conversions: 1.9 must give 1, not 2, and -0.5
    // must give 0, not -1. The expected results 1, 0 and 1000 also differ from one to the next, so
    // no wait can be met by the previous value.
    for (double value : {1.9, -0.5, 1000.7}) {
        sim->setArea("Korventhal-INC", value);
        const int expected = static_cast<int>(value);
        ASSERT_TRUE(runUntil([&] { return ALTINC_STOCK == expected; })) << value;
    }
}

TEST_F(StockDispatch, BurstAsksTheAddonForTheStockValuesOnEverySixthHeartbeat) {
    // Each entry is the event name followed by the number it is sent with. The order matters,
    // since the profile questions come first and the stock values after them.
    const std::vector<std::string> burst = {
        "Velmora-lvar_access.FSL_STATE 277",
        "Velmora-lvar_access.INI 118",
        "Korventhal-lvar_access.fbwreturn 19",
        "Korventhal-lvar_access.fenix 46",
        "Korventhal-lvar_access.A320 47",
        "Korventhal-LVAR_ACCESS.AP1return 18",
        "Korventhal-LVAR_ACCESS.AP2return 20",
        "Korventhal-lvar_access.TRKreturn 21",
        "Korventhal-lvar_access.inc 22",
        "Korventhal-LVAR_ACCESS.SHOWSPD 23",
        "Korventhal-LVAR_ACCESS.SHOWHDG 24",
        "Korventhal-LVAR_ACCESS.VSSTATE 25",
        "Korventhal-lvar_access.LSreturn 37",
        "Velmora-lvar_access.PING 74",
        "Velmora-lvar_access.FENIX_ALT_RETURN 77",
        "Velmora-lvar_access.FBW_EFIS_BAROMODE_OUT 83",
        "Velmora-lvar_access.FBW_EFIS_BAROSELECTOR_OUT 84",
        "Velmora-lvar_access.STOCK_EFIS_CSTR_OUT 90",
        "Velmora-lvar_access.STOCK_EFIS_WPT_OUT 91",
        "Velmora-lvar_access.STOCK_EFIS_ARPT_OUT 92",
        "Velmora-lvar_access.STOCK_EFIS_VORD_OUT 93",
        "Velmora-lvar_access.STOCK_EFIS_NDB_OUT 94",
        "Velmora-lvar_access.STOCK_EFIS_NDMODE_OUT 95",
        "Velmora-lvar_access.STOCK_EFIS_NDRANGE_OUT 96",
        "Velmora-lvar_access.STOCK_EFIS_NAVAID_1_OUT 97",
        "Velmora-lvar_access.STOCK_EFIS_NAVAID_2_OUT 98",
        "Velmora-lvar_access.A320v2_SPD 48",
        "Velmora-lvar_access.STOCK_ECAM_NAVAID_1_OUT 122",
        "Velmora-lvar_access.STOCK_ECAM_NAVAID_2_OUT 123",
    };
    // More events may have arrived by now, so only the first 29 are compared. That number must
    // equal the length of the list above, and the ASSERT makes sure that many exist before the
    // range is formed.
    ASSERT_TRUE(runUntil([&] { return events().size() >= burst.size(); }));
    const auto got = events();
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 29), burst);
    EXPECT_TRUE(runUntil([] { return Velmora_PING == kAddonPresenceValue; }));
}

// The second title checks that the mark is taken back when the aircraft changes, not just set
// once.
TEST_F(StockDispatch, TitleNamingThe340MarksTheLvfrA340) {
    sim->setVariable("TITLE", std::string("LVFR Airbus A340-600"));
    ASSERT_TRUE(runUntil([] { return LVFR_340 == 1; }));
    sim->setVariable("TITLE", std::string("LVFR Airbus A330-300"));
    ASSERT_TRUE(runUntil([] { return LVFR_340 == 0; }));
}

// The answer must not be empty, because its last entry is the event the test waits for.
struct KeyCase {
    const char* what;
    int key;
    int approach, glideSlope;
    std::vector<std::string> answer;
};

// The approach flag alone means LOC is armed; together with the glide slope flag it means APPR. If
// the other mode is armed, its hold event must go out before the one for the key pressed.
TEST_F(StockDispatch, LocAndApprKeysLeaveTheOtherModeFirst) {
    const KeyCase cases[] = {
        {"LOC with APPR armed", 240, 1, 1, {"AP_APR_HOLD 0", "AP_LOC_HOLD 0"}},
        {"LOC with nothing armed", 240, 0, 0, {"AP_LOC_HOLD 0"}},
        {"APPR with LOC armed", 251, 1, 0, {"AP_LOC_HOLD 0", "AP_APR_HOLD 0"}},
        {"APPR with nothing armed", 251, 0, 0, {"AP_APR_HOLD 0"}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the armed state directly for this case. The glide slope goes in ahead of the
        // approach flag, the reverse of their order in KeyCase.
        process_stock(250, 0.78f, 5000, 270, 0, 0, c.glideSlope, c.approach, 0, 1, 1, 1, 0, 0, 0, 0,
                      100, 1, 1, 3, 0);
        // Taken before the key is sent, so the events read from here on leave out the answers to
        // earlier cases.
        const std::size_t from = sim->records().size();
        transmitClientEvent(c.key, 0);
        const std::string last = c.answer.back();
        // Waiting for the final event is enough, because the release of the other mode comes
        // before it. For LOC with APPR armed, the wait ends at "AP_LOC_HOLD 0" and "AP_APR_HOLD 0"
        // is then already recorded.
        ASSERT_TRUE(runUntil([&] {
            for (const auto& e : events(from))
                if (e == last) return true;
            return false;
        }));
        std::vector<std::string> answer;
        // Keeps just the names that begin with "AP_", which drops the key event itself and the
        // burst requests that may fall in between.
        for (const auto& e : events(from))
            if (e.rfind("AP_", 0) == 0) answer.push_back(e);
        EXPECT_EQ(answer, c.answer);
    }
}

// The stock scenario's rules make the stand-in's autopilot follow what the bridge sends, and
// the stock values follow it back.
struct Response {
    // One round trip: send issues the command, and followed tells when the stored stock value has
    // caught up with it.
    const char* what;
    std::function<void()> send;
    std::function<bool()> followed;
};

TEST_F(StockDispatch, ScenarioAircraftFollowsTheBridgesCommands) {
    // Some data words are scaled: Mach 79 comes back as 0.79, and baro 16211 is sixteenths of a
    // hectopascal, 16211 / 16 = 1013.19, hence the range from 1013.1 to 1013.3. The targets differ
    // from the scenario's start values, such as heading 271 against 270, so a command without
    // effect runs into the time limit.
    const Response responses[] = {
        {"heading bug", [] { transmitClientEvent(236, 0); }, [] { return HDG_STOCK == 271.0f; }},
        {"speed set", [] { transmitClientEvent(422, 280); }, [] { return SPD_STOCK == 280.0f; }},
        {"Mach set", [] { transmitClientEvent(423, 79); }, [] { return MACH_STOCK == 0.79f; }},
        {"altitude write", [] { setSimVariable(57, 12000.0f); },
         [] { return ALT_STOCK == 12000.0f; }},
        {"V/S write", [] { setSimVariable(61, -1500.0f); }, [] { return VS_STOCK == -1500.0f; }},
        {"baro set", [] { transmitClientEvent(444, 16211); },
         [] { return STOCK_EFIS_BARO_HPA > 1013.1f && STOCK_EFIS_BARO_HPA < 1013.3f; }},
        {"approach", [] { transmitClientEvent(264, 0); },
         [] { return APPR_STOCK == 1 && GLI_STOCK == 1; }},
        {"managed speed", [] { transmitClientEvent(246, 0); }, [] { return SPDDOT_STOCK == 2; }},
        {"altitude step", [] { transmitClientEvent(254, 0); }, [] { return ALTINC_STOCK == 1000; }},
        {"ND range", [] { transmitClientEvent(473, 4); }, [] { return STOCK_EFIS_NDRANGE == 4; }},
    };
    // All rows share one session, so each starts from the state the rows before it left behind.
    for (const Response& r : responses) {
        SCOPED_TRACE(r.what);
        r.send();
        EXPECT_TRUE(runUntil(r.followed));
    }
}

} // namespace
