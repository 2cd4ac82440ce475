// The display sender with the stock row's hooks: the knob caches the stock loop step steps
// from follow what the panel is shown, the V/S counter the simulator's target.
#include "bridge/profiles/stock/stock.h"

#include "tests/support/panel_fixture.h"

namespace {

using display_test::loadCruise;

class StockSender : public display_test::PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        hooks = stockProfile.hooks;
    }
};

TEST_F(StockSender, KnobCachesFollowWhatThePanelShows) {
    loadCruise();
    VS_STOCK = 1350;
    settle();
    EXPECT_EQ(A320v2_SPD_set, 250);
    EXPECT_EQ(FBW_SPD_UPDATE, 250);
    EXPECT_EQ(A320v2_HDG_set, 180);
    EXPECT_EQ(STOCK_ALT_UPDATE, 5000);
    EXPECT_EQ(A320v2_INITSPD, 1);
    EXPECT_EQ(A320v2_INITHDG, 1);
    EXPECT_EQ(A320v2_INITVS, 1);
    EXPECT_EQ(FBW_VS_UPDATE, 1200);
    output[out::trk] = 1;
    pass();
    EXPECT_EQ(A320v2_FPA_set, 2500);
    EXPECT_EQ(FBW_FPA_UPDATE, 25);
    EXPECT_EQ(FBW_VS_UPDATE, 0);
    EXPECT_EQ(STOCK_VS_UPDATE, 1350);
    EXPECT_EQ(A320v2_TRK_set, 180);
    output[out::vsdash] = 1;
    output[out::hdgdash] = 1;
    pass();
    EXPECT_EQ(A320v2_INITFPA, 0);
    EXPECT_EQ(A320v2_INITTRK, 0);
    EXPECT_EQ(FBW_FPA_UPDATE, 0);
}

} // namespace
