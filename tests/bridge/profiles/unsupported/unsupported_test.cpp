// The unsupported-aircraft profile against the panel emulator and the simulator stand-in: the
// panel stays blank but serviced, and the session keeps asking the add-on who is loaded.
#include "bridge/profiles/unsupported/unsupported.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/display/display_records.h"
#include "bridge/options/options.h"
#include "bridge/panel/panel_input.h"
#include "bridge/panel/panel_link.h"
#include "bridge/panel/serial_port.h"
#include "bridge/profiles/kit/frame.h"
#include "bridge/sim/addon_presence.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/dispatch_core.h"
#include "bridge/sim/identification.h"
#include "bridge/sim/session.h"
#include "platform/clock.h"
#include "tests/support/profile_session.h"
#include "tools/panel_emulator/panel_emulator.h"
#include "tools/simulator/standin.h"
#include "tools/simulator/test_support.h"

namespace {

using namespace std::chrono_literals;

// An aircraft no profile serves, with the add-on installed.
constexpr const char* unknownAircraft = R"({
    "edition": "MSFS 2024",
    "atc_model": "ATCCOM.AC_MODEL A310.0.text",
    "title": "Airbus A310",
    "addon": {"installed": true, "areas": {"Korventhal-fbw": 0, "Velmora_FSL_STATE": 0}}
})";

class Unsupported : public sky::test::ProfileSession {
  protected:
    Unsupported() : ProfileSession(7, unknownAircraft) {}

    void SetUp() override {
        ProfileSession::SetUp();
        // A fatal failure in the base only returns from its own function, so without this check
        // the setup would go on.
        if (HasFatalFailure()) return;
        // These globals keep their values between tests; cleared, they can only show what the
        // test's own messages and answers stored.
        EFIS_connected.store(0);
        builddate.store(0);
        Velmora_PING = 0;
    }

    // The order matters: input is read, then parsed, and only then does the profile's step run.
    void pass() {
        Indata();
        process();
        loop_unsupport();
    }

    // The events ("NAME data") and variable writes the stand-in has received.
    std::vector<std::string> simulatorCommands() const {
        // Events carry their data and writes only their name behind the prefix "write"; other
        // kinds of record are left out.
        std::vector<std::string> got;
        for (const Record& r : recorded()) {
            if (r.kind == "event")
                got.push_back(r.name + " " + r.field(1));
            else if (r.kind == "write")
                got.push_back("write " + r.name);
        }
        return got;
    }

    // Declared before the hook that fills it, so it is destroyed after the hook and outlives every
    // recorded call.
    std::vector<int> sleeps;
    sky::ScopedSleep fastSleep{[this](int ms) { sleeps.push_back(ms); }};
};

TEST_F(Unsupported, UnknownAircraftLeavesThePanelBlankButServiced) {
    unsupport_init();
    // Starts at 1 so that the 0 expected at the end has to come from the run.
    hardwarecheckfail.store(1);
    const std::vector<std::string> burst = {
        "Korventhal-lvar_access.fbwreturn 19",     "Korventhal-lvar_access.fenix 46",
        "Korventhal-lvar_access.A320 47",          "Velmora-lvar_access.PING 74",
        "Velmora-lvar_access.FENIX_ALT_RETURN 77", "Velmora-lvar_access.INI 118",
        "Velmora-lvar_access.FSL_STATE 277"};

    // Passes until a whole burst has gone out and the presence answer has come back; the
    // panel meanwhile answers a check and turns its knobs.
    feed("901;3,250;50;999;");
    const auto end = std::chrono::steady_clock::now() + 5s;
    // Goes on while a command, the presence answer or the draining of the buffer is still
    // outstanding, until the time limit.
    while ((simulatorCommands().size() < burst.size() || Velmora_PING == 0 ||
            inDataBuffer[0] != '\0') &&
           std::chrono::steady_clock::now() < end) {
        pass();
        std::this_thread::sleep_for(1ms);
    }

    EXPECT_EQ(acf.load(), 0);
    EXPECT_EQ(Velmora_PING, kAddonPresenceValue);
    EXPECT_EQ(hardwarecheckfail.load(), 0);
    EXPECT_STREQ(inDataBuffer, "");
    const auto commands = simulatorCommands();
    // Stops the test on a short list, because the copy below takes seven elements and would run
    // past the end.
    ASSERT_GE(commands.size(), burst.size());
    // Only the first burst is compared in order; a later one may be incomplete, so the loop below
    // checks membership alone.
    EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + 7), burst);
    for (const std::string& c : commands)
        EXPECT_NE(std::find(burst.begin(), burst.end(), c), burst.end())
            << "only read requests reach the simulator: " << c;

    // The windows off and every light on, and nothing after it: no values, no lamps.
    ASSERT_TRUE(panel->waitForBytes(15, 2s));
    // The text is exactly the 15 bytes waited for, so a value or lamp sent besides it would fail
    // here.
    EXPECT_EQ(panel->received(), "7,%0,o,i,y,w,N,");
    const auto shown = panel->display();
    EXPECT_EQ(shown.headingEnabled + shown.speedEnabled + shown.altitudeEnabled + shown.vsEnabled,
              0);
    EXPECT_EQ(shown.allOn, 1);
    EXPECT_EQ(shown.otherAircraft, 1);
}

TEST_F(Unsupported, KnobMessageIsDrainedAndOnlyTheParserTakesItsValue) {
    feed("3,250;");
    pass();
    EXPECT_STREQ(inDataBuffer, "");
    EXPECT_EQ(HDG_value, 250.0f);
    EXPECT_EQ(inCase, 3);
    // Searching backwards from position 0 finds the word only at the start, so read requests pass
    // and variable writes do not.
    for (const std::string& c : simulatorCommands())
        EXPECT_EQ(c.rfind("write", 0), std::string::npos) << c;
}

TEST_F(Unsupported, RefreshRequestDoesNothingButTheBuildDateIsStored) {
    // With the copies equal to the current values, a refresh that invalidated them would show as a
    // difference.
    old_output = output;
    old_output_EFIS = output_EFIS;
    feed("999;20241117;");
    pass();
    // The second pass is for the build date, as the first takes only the refresh request.
    pass();
    EXPECT_EQ(old_output, output);
    EXPECT_EQ(old_output_EFIS, output_EFIS);
    EXPECT_EQ(builddate.load(), 20241117);
}

TEST_F(Unsupported, WithoutTheSimulatorTheMessagesAreStillDrainedOnePerPass) {
    MSFSON.store(0);
    // A marker value: a simulator call that stored its result here would replace it.
    hresult = -7;
    feed("956;62;");
    pass();
    EXPECT_EQ(EFIS_connected.load(), 1);
    EXPECT_STREQ(inDataBuffer, "62;");
    EXPECT_EQ(hresult, -7);
    // The pass asks for exactly one sleep, of 1 ms, which the hook records.
    EXPECT_EQ(sleeps, std::vector<int>{1});
}

} // namespace
