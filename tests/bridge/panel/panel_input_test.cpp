// The panel's input read from a panel emulator over a pseudo-terminal, split and
// dropped a message a pass as the simulator worker does.
#include "bridge/panel/panel_input.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/panel/panel_link.h"
#include "bridge/panel/serial_port.h"
#include "tests/support/temp_ports.h"
#include "tools/panel_emulator/panel_emulator.h"

namespace {

using namespace std::chrono_literals;

// Feeds panel text through an emulated serial line into the global input state and checks how it
// is cut into messages and stored. Text enters by arrive(), which calls Indata() until
// inDataBuffer has grown enough. It leaves by pass(), where process() handles the first message
// ending in a semicolon and dropFirstMessage() removes it. Since the buffer, split, p1 and the
// knob values are globals, the fixture resets them and opens the port before each test. LLH starts
// at 777, which no test sends, so a stored 0 is visible.
void resetInput() {
    recvstr[0] = '\0';
    inDataBuffer[0] = '\0';
    split = nullptr;
    LLH = 777;
    NEW_FIRMWARE = 0;
    HDG_value = SPD_value = ALT_value = VS_value = baro_value = 0.0f;
    HDG_value_dash = SPD_value_dash = VS_value_dash = BARO_value_dash = 0;
    hdg_initial_brute = spd_initial_brute = alt_initial_brute = vs_initial_brute =
        baro_initial_brute = 0;
}

class PanelInput : public ::testing::Test {
  protected:
    void SetUp() override {
        resetInput();
        p1 = OpenPort(1);
        ASSERT_NE(p1, nullptr);
    }
    void TearDown() override {
        ClosePort(p1);
        p1 = nullptr;
    }

    // The panel sends `text`; reads go on until the buffer holds `expected` more
    // characters than before.
    void arrive(const std::string& text, std::optional<std::size_t> expected = std::nullopt) {
        // Taken before sending, because text from an earlier call may still be waiting: with
        // "13,2" held and "50;" sent, the goal is 4 + 3 = 7 characters.
        const std::size_t want = std::strlen(inDataBuffer) + expected.value_or(text.size());
        ASSERT_TRUE(panel.send(text));
        const auto end = std::chrono::steady_clock::now() + 2s;
        // Text may come in over several reads, so the loop polls. The deadline turns lost bytes
        // into a failure instead of a hang.
        while (std::strlen(inDataBuffer) < want && std::chrono::steady_clock::now() < end) {
            Indata();
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_GE(std::strlen(inDataBuffer), want) << "buffer: " << inDataBuffer;
    }

    // One pass: the code text handled, if any, and the message dropped.
    std::optional<std::string> pass() {
        process();
        if (split == nullptr) return std::nullopt;
        // Copied before the drop, so the returned code does not depend on what split points at
        // afterwards.
        std::string code = split;
        dropFirstMessage();
        return code;
    }

    // Must stay ahead of panel, which takes its folder from ports.dir() while being constructed;
    // the panel is also destroyed first.
    sky::test::TempPorts ports;
    sky::emu::PanelEmulator panel{ports.dir(), 1};
};

TEST_F(PanelInput, MessageCutAcrossTwoReadsIsHandledOnceWhole) {
    arrive("13,2");
    // Without a semicolon there is no message yet, and the unfinished text has to stay in the
    // buffer for the next read to complete.
    EXPECT_EQ(pass(), std::nullopt);
    EXPECT_EQ(SPD_value, 0.0f);
    EXPECT_STREQ(inDataBuffer, "13,2");
    arrive("50;");
    EXPECT_EQ(pass(), "13");
    EXPECT_EQ(SPD_value, 250.0f);
    EXPECT_EQ(pass(), std::nullopt);
    EXPECT_STREQ(inDataBuffer, "");
}

TEST_F(PanelInput, ThreeMessagesInOneReadTakeThreePassesInOrder) {
    arrive("901;3,250;50;");
    EXPECT_EQ(pass(), "901");
    EXPECT_STREQ(inDataBuffer, "3,250;50;");
    EXPECT_EQ(pass(), "3");
    EXPECT_EQ(pass(), "50");
    EXPECT_EQ(pass(), std::nullopt);
}

TEST_F(PanelInput, KnobValuesAndFlags) {
    arrive("3,250;");
    pass();
    EXPECT_EQ(HDG_value, 250.0f);
    EXPECT_EQ(HDG_value_dash, 1);
    EXPECT_EQ(hdg_initial_brute, 1);
    EXPECT_EQ(NEW_FIRMWARE, 1);
    EXPECT_EQ(LLH, 3);

    arrive("21,-1500;13,0.78;101,29.92;");
    pass();
    pass();
    pass();
    EXPECT_EQ(VS_value, -1500.0f);
    EXPECT_EQ(SPD_value, 0.78f);
    EXPECT_EQ(baro_value, 29.92f);
    // The sum is 3 because each of these three codes raised its own flag; the heading flag, set by
    // the earlier message, is left out.
    EXPECT_EQ(VS_value_dash + SPD_value_dash + BARO_value_dash, 3);
    EXPECT_EQ(vs_initial_brute + spd_initial_brute + baro_initial_brute, 3);

    // A turn without a value clears every dash flag and keeps the values.
    arrive("4;");
    pass();
    EXPECT_EQ(HDG_value, 250.0f);
    EXPECT_EQ(HDG_value_dash + SPD_value_dash + VS_value_dash + BARO_value_dash, 0);
    EXPECT_EQ(hdg_initial_brute, 1);
    EXPECT_EQ(NEW_FIRMWARE, 1);
}

TEST_F(PanelInput, AltitudeValueSetsNoDashFlag) {
    arrive("17,35000;");
    pass();
    EXPECT_EQ(ALT_value, 35000.0f);
    EXPECT_EQ(alt_initial_brute, 1);
    EXPECT_EQ(HDG_value_dash + SPD_value_dash + VS_value_dash + BARO_value_dash, 0);
}

TEST_F(PanelInput, ReportsLeaveTheLastUserInputAlone) {
    struct Case {
        const char* message;
        const char* code;
        int llh;
    };
    // Row order matters, as LLH carries over from one row to the next: 50 survives the six reports
    // up to 999, then 89 replaces it and 90 does not. The neighbours 89/90 and 899/900 pin both
    // sides of an edge.
    const Case cases[] = {
        {"50;", "50", 50},
        {"901;", "901", 50},
        {"94;", "94", 50},
        {"98;", "98", 50},
        {"950;", "950", 50},
        {"982;", "982", 50},
        {"999;", "999", 50},
        {"89;", "89", 89},
        {"90;", "90", 89},
        {"100;", "100", 100},
        {"899;", "899", 899},
        {"900;", "900", 899},
        {"20241117;", "20241117", 899},
    };
    for (const auto& c : cases) {
        arrive(c.message);
        EXPECT_EQ(pass(), c.code) << c.message;
        EXPECT_EQ(LLH, c.llh) << c.message;
    }
    // With the buffer drained, process() must leave split null; pass() relies on that to report
    // that no message was left.
    process();
    EXPECT_EQ(split, nullptr);
}

TEST_F(PanelInput, BuildDateIsTakenAsACode) {
    arrive("20241117;");
    process();
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(std::atoi(split), 20241117);
}

TEST_F(PanelInput, NoiseWithoutSeparatorJoinsTheNextMessageOnly) {
    arrive("xx");
    EXPECT_EQ(pass(), std::nullopt);
    arrive("50;51;");
    EXPECT_EQ(pass(), "xx50");
    // The code is read as a number, and "xx50" does not begin with a digit, so it gives 0 rather
    // than 50.
    EXPECT_EQ(LLH, 0);
    EXPECT_EQ(pass(), "51");
    EXPECT_EQ(LLH, 51);
}

TEST_F(PanelInput, EmptyMessageHasCodeZero) {
    arrive(";52;");
    // An empty code is still a message, distinct from the nullopt that means nothing complete was
    // waiting.
    EXPECT_EQ(pass(), "");
    EXPECT_EQ(LLH, 0);
    EXPECT_EQ(pass(), "52");
}

TEST_F(PanelInput, KnobCodeWithCommaAndNoNumberStoresZero) {
    // The 250 goes first so that the 0 checked below must come from the second message and not
    // from the reset.
    arrive("3,250;3,;");
    pass();
    EXPECT_EQ(pass(), "3");
    EXPECT_EQ(HDG_value, 0.0f);
    EXPECT_EQ(HDG_value_dash, 1);
    EXPECT_EQ(NEW_FIRMWARE, 1);
}

TEST_F(PanelInput, ValueOutsideAnyKnobIsBounded) {
    arrive("3,1e40;13,99999999999999999999999999999999999999999999;21,-nan;101,inf;");
    for (int i = 0; i < 4; ++i) pass();
    EXPECT_EQ(HDG_value, 1.0f); // a plain decimal only: the exponent is not read
    // More than forty nines lie beyond the largest float, about 3.4e38, so an unbounded conversion
    // would give infinity. The limit in the next check rounds to 2147483648 as a float.
    EXPECT_TRUE(std::isfinite(SPD_value));
    EXPECT_LE(SPD_value, 2147483647.0f);
    EXPECT_EQ(VS_value, 0.0f);
    EXPECT_EQ(baro_value, 0.0f);
}

TEST_F(PanelInput, BytesAfterAZeroByteDoNotEnter) {
    // The length is given because a plain C string would end at the zero byte. The literal is in
    // two pieces since "\051" would be read as one octal escape. Of the 7 bytes sent, 3 are
    // expected.
    arrive(std::string("50;\0"
                       "51;",
                       7),
           3);
    EXPECT_STREQ(inDataBuffer, "50;");
}

// The panel talks while nobody handles messages: the buffer keeps the newest complete
// messages, each whole, and never grows past its size.
TEST_F(PanelInput, FullBufferKeepsTheNewestWholeMessages) {
    std::string sent;
    for (int i = 0; i < 600; ++i) sent += "13," + std::to_string(1000 + i) + ";";
    ASSERT_GT(sent.size(), 2559u);
    ASSERT_TRUE(panel.send(sent));
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < end) {
        Indata();
        const std::string now = inDataBuffer;
        // The size test comes first, as size() - 8 would wrap round on a shorter buffer and
        // compare() would throw.
        if (now.size() >= 8 && now.compare(now.size() - 8, 8, "13,1599;") == 0) break;
        ASSERT_LE(now.size(), 2559u);
        std::this_thread::sleep_for(1ms);
    }
    const std::string kept = inDataBuffer;
    ASSERT_LE(kept.size(), 2559u);
    // Making room may cost whole messages but not much more: over 2304 characters must remain,
    // which is more than 288 messages of 8.
    ASSERT_GT(kept.size(), 2559u - 255u);
    ASSERT_GE(sent.size(), kept.size());
    EXPECT_EQ(sent.compare(sent.size() - kept.size(), kept.size(), kept), 0) << kept;
    EXPECT_EQ(sent[sent.size() - kept.size() - 1], ';'); // starts at a message
    // The values run from 1000 to 1599, so the oldest one kept follows from the count: 2552
    // characters are 319 messages, starting at 1281. Reaching 1600 after the loop proves that none
    // was skipped.
    int expected = 1600 - static_cast<int>(kept.size() / 8);
    while (auto code = pass()) {
        EXPECT_EQ(*code, "13");
        EXPECT_EQ(SPD_value, static_cast<float>(expected++));
    }
    EXPECT_EQ(expected, 1600);
}

TEST_F(PanelInput, NoiseLongerThanTheBufferIsDroppedAndTheLinkRecovers) {
    // This fits the buffer, but the 306 characters sent next bring the total to 2806, past the
    // limit of 2559.
    arrive(std::string(2500, 'x'));
    ASSERT_TRUE(panel.send(std::string(300, 'y') + "50;51;"));
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (std::strstr(inDataBuffer, "51;") == nullptr && std::chrono::steady_clock::now() < end) {
        Indata();
        ASSERT_LE(std::strlen(inDataBuffer), 2559u);
    }
    const auto first = pass();
    ASSERT_TRUE(first.has_value());
    // A single surviving x at the front would make the search return 0, so this also proves that
    // the older noise went completely.
    EXPECT_EQ(first->find_first_not_of('y'), first->size() - 2) << *first; // noise, then 50
    EXPECT_EQ(first->substr(first->size() - 2), "50");
    EXPECT_EQ(pass(), "51");
}

} // namespace
