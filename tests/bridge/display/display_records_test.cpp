// The display records' shadows and the three resets.
#include "tests/support/panel_fixture.h"

#include <tuple>

namespace display_test {
namespace {

// The shadows as the program started, before any test could reset or send: taken while the
// program's globals are set up, after the shadows' own constant start values are in place.
const OutputSlots startUpOutput = old_output;
const EfisSlots startUpEfis = old_output_EFIS;
const BlankSlots startUpBlank = old_blankLCDoutput;

// Before anything has reset them, the shadows already force a full send.
TEST(DisplayRecords, StartUpShadowsHoldTheSentinels) {
    EXPECT_EQ(startUpOutput, outputSentinels);
    EXPECT_EQ(startUpEfis, efisSentinels);
    EXPECT_EQ(startUpBlank, blankSentinels);
    EXPECT_EQ(startUpOutput[out::hdg], 99999);
    EXPECT_EQ(startUpOutput[out::alt], 9999);
    EXPECT_EQ(startUpOutput[out::fpa], 9);
    EXPECT_EQ(startUpBlank[blank::hdg], 999);
    EXPECT_EQ(startUpBlank[blank::alt], 99999);
    EXPECT_EQ(startUpBlank[blank::fpa], 9999);
    EXPECT_EQ(startUpEfis[efis::barohPa], 9999);
}

// Records as a mapping step could leave them, with every slot already sent.
void loadSentRecords() {
    output = {250, 78, 360, 35000, -1500, -3300, 0, 0, 2, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1000, 0};
    output_EFIS = {2992, 1013, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    blankLCDoutput = {0, 0, 0, 1,   1,  1,   0,     1,     1, 1, 1,
                      1, 1, 1, 250, 78, 360, 35000, -1500, 0, 1, 0};
    old_output = output;
    old_output_EFIS = output_EFIS;
    old_blankLCDoutput = blankLCDoutput;
}

template <std::size_t N> bool allPending(ShadowedRecord<N> rec) {
    for (std::size_t s = 0; s < N; ++s)
        if (!rec.pending(s)) return false;
    return true;
}

template <std::size_t N> bool nonePending(ShadowedRecord<N> rec) {
    for (std::size_t s = 0; s < N; ++s)
        if (rec.pending(s)) return false;
    return true;
}

TEST(DisplayRecords, ResetDisplayLeavesEverySlotOfAnUnchangedRecordPending) {
    loadSentRecords();
    const auto records = std::tuple(output, output_EFIS, blankLCDoutput);
    SPD_value = 251;
    HDG_value = 90;
    ALT_value = 12000;
    VS_value = -700;
    baro_value = 1013;
    NEW_FIRMWARE = 1;
    SPD_value_dash = BARO_value_dash = 1;
    spd_initial_brute = baro_initial_brute = 1;
    ALT_send = 0;
    alt_sent_init = 1;

    resetDISPLAY();

    EXPECT_TRUE(allPending(fcuRecord()));
    EXPECT_TRUE(allPending(efisRecord()));
    EXPECT_TRUE(allPending(blankRecord()));
    EXPECT_EQ(old_blankLCDoutput, blankSentinels);
    EXPECT_EQ(std::tuple(output, output_EFIS, blankLCDoutput), records);
    EXPECT_EQ(NEW_FIRMWARE, 0);
    EXPECT_EQ(SPD_value, 0);
    EXPECT_EQ(HDG_value, 0);
    EXPECT_EQ(ALT_value, 0);
    EXPECT_EQ(VS_value, 0);
    // Left alone: the baro value, the value flags, the send gates and the altitude-first rule.
    EXPECT_EQ(baro_value, 1013);
    EXPECT_EQ(SPD_value_dash, 1);
    EXPECT_EQ(BARO_value_dash, 1);
    EXPECT_EQ(spd_initial_brute, 1);
    EXPECT_EQ(ALT_send, 0);
    EXPECT_EQ(alt_sent_init, 1);
    ALT_send = 1;
}

TEST(DisplayRecords, DefaultResetLeavesTheBlankWindowRecordAlone) {
    loadSentRecords();
    reset_default_output();
    EXPECT_TRUE(allPending(fcuRecord()));
    EXPECT_TRUE(allPending(efisRecord()));
    EXPECT_TRUE(nonePending(blankRecord()));
}

class BlankReset : public PanelFixture {};

TEST_F(BlankReset, BlanksThePanelFirstAndClearsTheKnobResynchronisation) {
    loadSentRecords();
    spd_initial_brute = hdg_initial_brute = alt_initial_brute = vs_initial_brute = 1;
    baro_initial_brute = 1;
    panel().clearReceived();
    reset_blank_output();
    ASSERT_TRUE(panel().waitForBytes(2, std::chrono::seconds(5)));
    EXPECT_EQ(panel().received(), "g,");
    EXPECT_TRUE(allPending(blankRecord()));
    EXPECT_EQ(old_blankLCDoutput, blankSentinels);
    EXPECT_TRUE(allPending(efisRecord()));
    EXPECT_TRUE(nonePending(fcuRecord()));
    EXPECT_EQ(spd_initial_brute + hdg_initial_brute + alt_initial_brute + vs_initial_brute, 0);
    EXPECT_EQ(baro_initial_brute, 1);
}

} // namespace
} // namespace display_test
