// The handler kit's rows in a code table of their own, from the panel emulator through the
// profile frame to the simulator stand-in: each row kind sends the right events with the right
// data, to the right sides in the right order.
#include "bridge/profiles/kit/handlers.h"

#include "bridge/display/display_records.h"
#include "bridge/display/send_state.h"
#include "bridge/options/options.h"
#include "bridge/panel/panel_link.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/dispatch_core.h"
#include "tests/support/profile_input.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace {

using sky::catalogue::eventId;
using sky::test::Commands;

constexpr int MANAGEDHDG = eventId(239, "MANAGEDHDG");
constexpr int SPDSETDEF = eventId(422, "EVENT_SPDSETDEF");
constexpr int TOGGLE_FD = eventId(322, "TOGGLE_FLIGHT_DIRECTOR");
constexpr int LS = eventId(323, "LS");
constexpr int VSZERO = eventId(250, "VSZERO");
constexpr int VSHOLD = eventId(249, "VSHOLD");
constexpr int ATT_HOLD = eventId(256, "AP_ATT_HOLD");
constexpr int FO_NAVAID_1 = eventId(525, "EVENT_STOCK_ECAM_NAVAID_1");
constexpr int CAPT_NAVAID_1 = eventId(474, "EVENT_STOCK_EFIS_NAVAID_1");
constexpr int FO_NAVAID_2 = eventId(526, "EVENT_STOCK_ECAM_NAVAID_2");
constexpr int CAPT_NAVAID_2 = eventId(475, "EVENT_STOCK_EFIS_NAVAID_2");
constexpr int CSTR = eventId(467, "EVENT_STOCK_EFIS_CSTR");
constexpr int WPT = eventId(468, "EVENT_STOCK_EFIS_WPT");
constexpr int ARPT = eventId(469, "EVENT_STOCK_EFIS_ARPT");

// Read-backs the rows look at.
int foNavaid = 0, captNavaid = 0;
int cstrOn = 0, wptOn = 0, arptOn = 0;

void landingSystemTwice() {
    transmitClientEvent(LS, 1);
    transmitClientEvent(LS, 2);
}

constexpr SideRule foFirstNeither{SideOrder::FirstOfficerFirst, OutOfRange::Neither};
constexpr SideRule captFirstBoth{SideOrder::CaptainFirst, OutOfRange::Both};
constexpr std::array<std::int32_t, 3> tenZeroTwenty{10, 0, 20};
constexpr SideControl navaid1{{FO_NAVAID_1, CAPT_NAVAID_1}, foFirstNeither};
constexpr SideControl navaid2{{FO_NAVAID_2, CAPT_NAVAID_2}, captFirstBoth, tenZeroTwenty};
constexpr SideReport eachSideReport{
    {FO_NAVAID_1, CAPT_NAVAID_1}, {&foNavaid, &captNavaid}, foFirstNeither};
constexpr SideReport eitherSideReport{{FO_NAVAID_2, CAPT_NAVAID_2},
                                      {&foNavaid, &captNavaid},
                                      captFirstBoth,
                                      ReportRule::EitherSide,
                                      tenZeroTwenty};
constexpr ExpedKey exped{{{
    {ATT_HOLD},
    {TOGGLE_FD, 1},
    {0, 0, landingSystemTwice},
    {},
}}};
constexpr std::array<RadioButton, 3> filterButtons{{
    {64, CSTR, &cstrOn},
    {66, ARPT, &arptOn},
    {65, WPT, &wptOn},
}};
constexpr RadioGroup filters{filterButtons};

constexpr CodeRow kitCodes[] = {
    fixedKey(1, MANAGEDHDG),
    fixedKey(2, SPDSETDEF, -700),
    vsPushPull(19, VSZERO),
    vsPushPullBlank(20, VSHOLD),
    expedKey(54, exped),
    fixedKey(62, TOGGLE_FD, 1),
    radioGroup(64, 66, filters),
    sideControl(77, 79, navaid1),
    sideControl(86, 88, navaid2),
    sideReport(970, 972, eachSideReport),
    sideReport(980, 982, eitherSideReport),
};
static_assert(rowsApart(kitCodes));
static_assert(!rowsApart(std::array{fixedKey(1, MANAGEDHDG), sideControl(0, 2, navaid1)}));

constexpr std::array<int, 7> burst{19, 46, 47, 48, 51, 118, 277};
void kitDispatch(SIMCONNECT_RECV* pData, DWORD cbData, void*) {
    dispatchRoutinecommon(pData, cbData, dispatchCoreOf(unsupportShape, burst));
}
constexpr ProfileLoop kitLoop{fullFrame, kitCodes, kitDispatch};
void loopKit() {
    loop_common(kitLoop);
}

std::string sent(int event, std::int32_t data) {
    return std::string(sky::catalogue::eventName(event)) + " " + std::to_string(data);
}

class KitRows : public sky::test::ProfileInput {
  protected:
    KitRows()
        : ProfileInput(8, R"({"addon": {"installed": false}})",
                       {loopKit, kitDispatch, {burst.begin(), burst.end()}}) {}
    void TearDown() override {
        efis_c_status.store(0);
        EXPEDSTATUS.store(0);
        ProfileInput::TearDown();
    }
};

struct Case {
    const char* message;
    std::function<void()> state;
    Commands expected;
};

TEST_F(KitRows, EachRowSendsItsEventsWithTheirData) {
    const auto none = [] {};
    const auto sides = [](int setting) { return [setting] { efis_c_status.store(setting); }; };
    const auto expedAs = [](int role) { return [role] { EXPEDSTATUS.store(role); }; };
    const Case cases[] = {
        // Fixed keys: their event and data word, negative data in two's complement.
        {"1;", none, {sent(MANAGEDHDG, 0)}},
        {"2;", none, {sent(SPDSETDEF, -700)}},
        {"62;", none, {sent(TOGGLE_FD, 1)}},
        // The EXPED key by its function; an action of its own; nothing outside 0 to 3.
        {"54;", expedAs(0), {sent(ATT_HOLD, 0)}},
        {"54;", expedAs(1), {sent(TOGGLE_FD, 1)}},
        {"54;", expedAs(2), {sent(LS, 1), sent(LS, 2)}},
        {"54;", expedAs(3), {}},
        {"54;", expedAs(4), {}},
        {"54;", expedAs(-1), {}},
        // The radio group: the pressed one on, the others off, in the group's order; the one
        // that is on turns all off.
        {"65;", none, {sent(CSTR, 0), sent(ARPT, 0), sent(WPT, 1)}},
        {"64;", [] { cstrOn = 1; }, {sent(CSTR, 0), sent(ARPT, 0), sent(WPT, 0)}},
        {"66;", [] { cstrOn = 1; }, {sent(CSTR, 0), sent(ARPT, 1), sent(WPT, 0)}},
        // Side controls: the position as data, first officer first, neither for a bad setting.
        {"79;", sides(0), {sent(FO_NAVAID_1, 2), sent(CAPT_NAVAID_1, 2)}},
        {"78;", sides(1), {sent(CAPT_NAVAID_1, 1)}},
        {"77;", sides(2), {sent(FO_NAVAID_1, 0)}},
        {"77;", sides(3), {}},
        // ... and with data by position, captain first, both for a bad setting.
        {"86;", sides(0), {sent(CAPT_NAVAID_2, 10), sent(FO_NAVAID_2, 10)}},
        {"87;", sides(2), {sent(FO_NAVAID_2, 0)}},
        {"88;", sides(5), {sent(CAPT_NAVAID_2, 20), sent(FO_NAVAID_2, 20)}},
        // Reports, each side only where its own read-back differs.
        {"972;", [] { captNavaid = 2; }, {sent(FO_NAVAID_1, 2)}},
        {"971;", [] { foNavaid = captNavaid = 1; }, {}},
        {"970;", [] { foNavaid = captNavaid = 1; }, {sent(FO_NAVAID_1, 0), sent(CAPT_NAVAID_1, 0)}},
        {"970;",
         [] {
             efis_c_status.store(2);
             captNavaid = 1;
         },
         {}},
        // ... and every chosen side as soon as one differs.
        {"982;", [] { captNavaid = 20; }, {sent(CAPT_NAVAID_2, 20), sent(FO_NAVAID_2, 20)}},
        {"980;", [] { foNavaid = captNavaid = 10; }, {}},
        {"980;",
         [] {
             efis_c_status.store(1);
             foNavaid = 0;
             captNavaid = 10;
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        efis_c_status.store(0);
        EXPEDSTATUS.store(0);
        foNavaid = captNavaid = 0;
        cstrOn = wptOn = arptOn = 0;
        c.state();
        EXPECT_EQ(handle(c.message), c.expected);
    }
}

TEST_F(KitRows, VsPushAndPullResendTheirRecordsValues) {
    struct Case {
        const char* message;
        int event;
        bool blankRecord;
    };
    for (const Case& c : {Case{"19;", VSZERO, false}, Case{"20;", VSHOLD, true}}) {
        SCOPED_TRACE(c.message);
        old_output = output;
        old_blankLCDoutput = blankLCDoutput;
        VS_send = 0;
        EXPECT_EQ(handle(c.message), Commands{sent(c.event, 0)});
        EXPECT_EQ(VS_send, 1);
        if (c.blankRecord) {
            EXPECT_EQ(old_blankLCDoutput[blank::vs], 999);
            EXPECT_EQ(old_blankLCDoutput[blank::fpa], 999);
            EXPECT_EQ(old_output, output); // the other record is left alone
        } else {
            EXPECT_EQ(old_output[out::vs], 999);
            EXPECT_EQ(old_output[out::fpa], 999);
            EXPECT_EQ(old_blankLCDoutput, blankLCDoutput);
        }
    }
}

TEST(BaroWord, HectopascalsTimesSixteenByTheFamilysScale) {
    struct Case {
        float value;
        BaroScale scale;
        std::int32_t word;
    };
    constexpr BaroScale otherFactor{2000, 33.86924};
    constexpr BaroScale lowerThreshold{1500, 33.86389};
    const Case cases[] = {
        {2992, standardBaroScale, 16211}, // 29.92 inHg
        {1013, standardBaroScale, 16208}, // hPa
        {2000, standardBaroScale, 32000}, // the threshold itself counts as hPa
        {2992, otherFactor, 16213},
        {1600, lowerThreshold, 8669}, // 16.00 inHg under a lower threshold
        {0, standardBaroScale, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(baroSixteenths(c.value, c.scale), c.word) << c.value;
}

} // namespace
