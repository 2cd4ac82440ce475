// When the side sync runs: the senders' idle tasks over simulated time, with a profile row's
// hooks, against the panel emulator and the simulator stand-in.
#include "tests/support/panel_fixture.h"

#include "bridge/profiles/fenix/fenix.h"
#include "bridge/profiles/stock/stock.h"

#include <string>
#include <utility>
#include <vector>

namespace display_test {
namespace {

using Timed = std::vector<std::pair<int, std::string>>;

const std::string stockSync1 = "Velmora-lvar_access.EVENT_STOCK_SYNC_NAVAID_1 0";
const std::string stockSync2 = "Velmora-lvar_access.EVENT_STOCK_SYNC_NAVAID_2 0";

class SideSyncSender : public PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        if (HasFatalFailure()) return;
        sim.open();
        fenixStartState();
        hooks = stockProfile.hooks;
        loadCruise();
        settle();
    }
    void TearDown() override {
        fenixStartState();
        PanelFixture::TearDown();
    }

    // Idle passes one tenth apart for `tenths`: the panel commands of each pass, by the tenth
    // it ran in, and the events.  The events are read after the passes of the whole seconds and
    // of the tenths just before them (reading them after every pass would be slow), so an
    // event given a whole second went out in that second's pass, one given another tenth
    // somewhere in the nine passes up to it.
    std::pair<Timed, Timed> overTime(int tenths) {
        Timed events, commands;
        for (int t = 1; t <= tenths; ++t) {
            for (auto& c : pass()) commands.emplace_back(t, c);
            if (t % 10 != 0 && t % 10 != 9 && t != tenths) continue;
            const auto all = sim.events();
            for (std::size_t i = seen_; i < all.size(); ++i) events.emplace_back(t, all[i]);
            seen_ = all.size();
        }
        return {events, commands};
    }

    static std::vector<int> tenthsOf(const Timed& sent, const std::string& what) {
        std::vector<int> at;
        for (const auto& [t, s] : sent)
            if (s == what) at.push_back(t);
        return at;
    }

    SimSession sim;

  private:
    std::size_t seen_ = 0;
};

TEST_F(SideSyncSender, FiveSecondsAfterTheLastInputThenEveryTen) {
    input("13,260;");
    const auto [events, commands] = overTime(260);
    EXPECT_EQ(tenthsOf(events, stockSync1), (std::vector<int>{50, 150, 250}));
    EXPECT_EQ(tenthsOf(events, stockSync2), (std::vector<int>{50, 150, 250}));
    EXPECT_EQ(events.size(), 6u);
    // Input starts the count again.
    input("13,261;");
    const auto [again, unused] = overTime(60);
    EXPECT_EQ(tenthsOf(again, stockSync1), std::vector<int>{50});
}

TEST_F(SideSyncSender, NotWithOneSideOrWithoutTheModule) {
    struct Case {
        const char* what;
        int side, module;
    };
    for (const Case& c : {Case{"captain only", 1, 1}, Case{"first officer only", 2, 1},
                          Case{"without the EFIS module", 0, 0}}) {
        SCOPED_TRACE(c.what);
        efis_c_status = c.side;
        EFIS_connected = c.module;
        input("13,260;");
        const auto [events, commands] = overTime(160);
        EXPECT_EQ(events, Timed{});
        // The altitude-step request still goes out.
        EXPECT_EQ(tenthsOf(commands, "6,"), (std::vector<int>{50, 150}));
    }
}

// The blank-window sender's idle tasks run the Fenix side sync in the pass of the "6,".
TEST_F(SideSyncSender, BlankWindowSenderRunsTheFenixSync) {
    sender_ = sendblankLCDvalue;
    hooks = fenixProfile.hooks;
    aircraft = 3;
    FENIX_LS1 = 1; // the first officer's LS toggled once
    input("50;");
    const auto [events, commands] = overTime(160);
    const Timed fenixSync = {
        {50, "Velmora-lvar_access.EVENT_FENIX_SYNC_CSTR 0"},
        {50, "Velmora-lvar_access.EVENT_FENIX_SYNC_WPT 0"},
        {50, "Velmora-lvar_access.EVENT_FENIX_SYNC_ARPT 0"},
        {50, "Velmora-lvar_access.EVENT_FENIX_SYNC_VORD 0"},
        {50, "Velmora-lvar_access.EVENT_FENIX_SYNC_NDB 0"},
        {50, "Velmora-lvar_access.EVENT_FENIX_SYNC_NDMODE 0"},
        {50, "Velmora-lvar_access.EVENT_FENIX_SYNC_NDRANGE 0"},
        {50, "Velmora-lvar_access.EVENT_FENIX_SYNC_NAVAID_2 0"},
        {50, "Velmora-lvar_access.EVENT_FENIX_SYNC_NAVAID_1 0"},
        {50, "Velmora-lvar_access.EVENT_FENIX_SYNC_BARO 0"},
        {50, "Korventhal-lvar_access.LS2_FENIX 0"},
    };
    ASSERT_GE(events.size(), fenixSync.size());
    EXPECT_EQ(Timed(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(fenixSync.size())),
              fenixSync);
    EXPECT_EQ(tenthsOf(commands, "6,"), (std::vector<int>{50, 150}));
    // Ten seconds later the list again, the LS toggle not: the aircraft has not answered.
    EXPECT_EQ(events.size(), fenixSync.size() + 10);
    EXPECT_EQ(tenthsOf(events, "Korventhal-lvar_access.LS2_FENIX 0"), std::vector<int>{50});
}

} // namespace
} // namespace display_test
