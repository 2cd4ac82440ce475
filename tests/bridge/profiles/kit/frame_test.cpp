// The profile frame around a profile's code table, with the panel on the emulator and a real
// session with the simulator stand-in.
#include "bridge/profiles/kit/frame.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/display/display_records.h"
#include "bridge/options/options.h"
#include "bridge/panel/panel_input.h"
#include "bridge/panel/panel_link.h"
#include "bridge/panel/serial_port.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/session.h"
#include "platform/clock.h"
#include "tests/support/profile_session.h"
#include "tools/panel_emulator/panel_emulator.h"
#include "tools/simulator/standin.h"
#include "tools/simulator/test_support.h"

namespace {

using namespace std::chrono_literals;

// What the test profile's table saw, and how often its dispatch routine ran.
std::vector<int> handled;
// Counts the calls that arrive through the session pump; SetUp clears it together with handled.
int dispatched = 0;

void record(int code) {
    handled.push_back(code);
}
void countDispatch(SIMCONNECT_RECV*, DWORD, void*) {
    ++dispatched;
}

// A profile that names a knob, a button and two EFIS codes.
constexpr CodeRow testCodes[] = {onCodes<record>(13, 14), onCodes<record>(50, 50),
                                 onCodes<record>(62, 62), onCodes<record>(101, 102)};
// Both loops share the table and the dispatch routine and differ only in the frame, so a different
// result comes from the frame itself.
constexpr ProfileLoop testLoop{fullFrame, testCodes, countDispatch};
constexpr ProfileLoop reducedTestLoop{reducedFrame, testCodes, countDispatch};

class Frame : public sky::test::ProfileSession {
  protected:
    Frame() : ProfileSession(5, "{}", false) {}

    void SetUp() override {
        ProfileSession::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this check stops
        // the set-up from going on without a session.
        if (HasFatalFailure()) return;
        handled.clear();
        dispatched = 0;
        // With the EFIS module present, codes such as 62 reach the table. Tests of the filter set
        // this to 0 themselves.
        EFIS_connected.store(1);
        hardwarecheckfail.store(0);
        builddate.store(0);
        // A start value that a successful pump replaces with 0, so the tests can tell whether a
        // pass pumped the session.
        hresult = -1;
    }

    // The panel sends `text`; returns once all of it is in the input buffer.
    void feed(const std::string& text) {
        // Earlier messages may still be waiting in the buffer, so only the part added after this
        // length is compared with the text.
        const std::size_t before = std::strlen(inDataBuffer);
        ProfileSession::feed(text);
        if (HasFatalFailure()) return;
        ASSERT_EQ(std::string(inDataBuffer).substr(before), text);
    }

    // One pass of the simulator worker with the panel present, as far as the loop step.
    void pass(const ProfileLoop& loop = testLoop) {
        // The order matters: input is taken in and the first message parsed before the loop step
        // acts on its code and removes it.
        Indata();
        process();
        loop_common(loop);
    }

    std::vector<std::string> simulatorCommands() const {
        std::vector<std::string> got;
        for (const Record& r : recorded())
            if (r.kind == "event" || r.kind == "write") got.push_back(r.line);
        return got;
    }

    // Declared before fastSleep because its callback fills this list; members are destroyed in
    // reverse order, so the list outlives the callback.
    std::vector<int> sleeps;
    sky::ScopedSleep fastSleep{[this](int ms) { sleeps.push_back(ms); }};
};

TEST(EfisCodes, AreTheModulesControlsAndReportsOnly) {
    struct Case {
        int code;
        bool efis;
    };
    // The values sit on both sides of each range's ends, such as 60 and 61 or 89 and 90. 956 and
    // 957 must not count as EFIS codes: they report the module present or absent and have to get
    // through while it is missing.
    constexpr Case cases[] = {{60, false}, {61, true},   {62, true},   {89, true},   {90, false},
                              {93, false}, {94, true},   {95, true},   {96, false},  {100, false},
                              {101, true}, {104, true},  {105, false}, {901, false}, {949, false},
                              {950, true}, {955, true},  {956, false}, {957, false}, {958, true},
                              {989, true}, {990, false}, {999, false}, {0, false}};
    for (const Case& c : cases) EXPECT_EQ(isEfisCode(c.code), c.efis) << c.code;
}

TEST_F(Frame, HandlesOneMessagePerPass) {
    // A non-zero count, so that the 0 after the first pass shows that message 901 cleared it.
    hardwarecheckfail.store(3);
    feed("901;13,250;");

    pass();
    EXPECT_EQ(hardwarecheckfail.load(), 0);
    EXPECT_TRUE(handled.empty());
    EXPECT_STREQ(inDataBuffer, "13,250;");

    pass();
    EXPECT_EQ(handled, std::vector<int>{13});
    EXPECT_STREQ(inDataBuffer, "");
    EXPECT_EQ(SPD_value, 250.0f);

    // With the buffer empty, the code of the last message must not be handled a second time.
    pass();
    EXPECT_EQ(handled, std::vector<int>{13});
}

TEST_F(Frame, EveryPassPumpsTheSessionOnceAndWaitsOneMillisecond) {
    feed("50;");
    for (int i = 0; i < 2; ++i) {
        // Set back before each pass, since a 0 left by the first would hide a missing pump in the
        // second.
        hresult = -1;
        pass();
        EXPECT_EQ(hresult, 0);
    }
    EXPECT_EQ(sleeps, (std::vector<int>{1, 1}));

    // The profile's routine runs inside the pump: the session's open message reaches it.
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (dispatched == 0 && std::chrono::steady_clock::now() < end) {
        pass();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_GE(dispatched, 1);
}

TEST_F(Frame, WithoutTheEfisModuleItsCodesAreDroppedUntilItReportsItself) {
    EFIS_connected.store(0);
    // Without the module 101 and the first 62 are dropped, 956 then marks it present, and only the
    // last 62 reaches the table.
    feed("101,2992;62;956;62;");
    for (int i = 0; i < 3; ++i) pass();
    EXPECT_TRUE(handled.empty());
    EXPECT_EQ(EFIS_connected.load(), 1);
    EXPECT_STREQ(inDataBuffer, "62;");
    pass();
    EXPECT_EQ(handled, std::vector<int>{62});

    // 957 marks the module absent again, so 102 is dropped although the table names it.
    feed("957;102;");
    pass();
    pass();
    EXPECT_EQ(EFIS_connected.load(), 0);
    EXPECT_EQ(handled, std::vector<int>{62});
}

TEST_F(Frame, BuildDateIsStoredAndNothingGoesToTheSimulator) {
    struct Case {
        const char* message;
        int stored;
    };
    // Dates from 20230000 to 30000000 are stored, both ends included. The values just outside, and
    // one too long for an int, leave the 0.
    constexpr Case cases[] = {{"20241117;", 20241117}, {"20230000;", 20230000},
                              {"30000000;", 30000000}, {"20229999;", 0},
                              {"30000001;", 0},        {"99999999999999;", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        builddate.store(0);
        feed(c.message);
        pass();
        EXPECT_EQ(builddate.load(), c.stored);
        EXPECT_STREQ(inDataBuffer, "");
    }
    EXPECT_TRUE(handled.empty());
    EXPECT_TRUE(simulatorCommands().empty());
}

TEST_F(Frame, RefreshRequestResetsTheShadowsOnTheFullFrameOnly) {
    // The shadows start equal to the records, so a reset to the sentinels can be told from no
    // reset. Two requests are fed because each frame uses up one.
    old_output = output;
    old_output_EFIS = output_EFIS;
    feed("999;999;");

    pass(reducedTestLoop);
    EXPECT_EQ(old_output, output);
    EXPECT_EQ(old_output_EFIS, output_EFIS);

    pass(testLoop);
    EXPECT_EQ(old_output, outputSentinels);
    EXPECT_EQ(old_output_EFIS, efisSentinels);
}

TEST_F(Frame, ReducedFrameHasNoEfisFilterAndPumpsOnlyWhileTheSessionRuns) {
    // With the module absent the full frame would drop 62; the reduced frame must still hand it to
    // the table.
    EFIS_connected.store(0);
    MSFSON.store(0);
    feed("62;");
    pass(reducedTestLoop);
    EXPECT_EQ(handled, std::vector<int>{62});
    EXPECT_EQ(hresult, -1);
    EXPECT_EQ(dispatched, 0);
    // The one-millisecond wait takes place even when the session isn't pumped.
    EXPECT_EQ(sleeps, std::vector<int>{1});

    MSFSON.store(1);
    pass(reducedTestLoop);
    EXPECT_EQ(hresult, 0);
}

TEST_F(Frame, WithoutThePanelTheBufferIsLeftAloneAndTheSessionStillPumped) {
    feed("50;");
    // The message is parsed while the panel is still connected, so the loop step has a code at
    // hand and must still neither handle it nor remove it from the buffer.
    process();
    hardwareconnected.store(0);
    loop_common(testLoop);
    EXPECT_STREQ(inDataBuffer, "50;");
    EXPECT_TRUE(handled.empty());
    EXPECT_EQ(hresult, 0);
    EXPECT_EQ(sleeps, std::vector<int>{1});
}

} // namespace
