// The window's request for the EFIS side copy, carried out by the simulator worker: choosing
// both sides while the simulator runs gives one side sync on the worker's next pass.
#include "bridge/app/sim_worker.h"
#include "bridge/app/widgets.h"
#include "bridge/app/window.h"
#include "bridge/options/options.h"
#include "bridge/panel/panel_link.h"
#include "tests/bridge/app/worker_fixture.h"

#include <string>

using apptest::waitUntil;
using apptest::WorkerTest;

namespace {

constexpr auto kLong = std::chrono::seconds(20);

class EfisRequest : public WorkerTest {
  protected:
    int syncEvents(const std::string& name) const {
        const std::string wanted = "\tevent\tVelmora-lvar_access." + name + "\t";
        int n = 0;
        for (const auto& line : sim->records())
            if (line.find(wanted) != std::string::npos) ++n;
        return n;
    }
};

TEST_F(EfisRequest, BothSidesChosenWhileConnectedGivesOneSideSync) {
    MyForm& form = start();
    startSimulatorFile("stock-a20n-2024.json");
    // The simulator's clock stands still, so the idle tasks of the display sender, which send
    // the same sync, never come round: every sync here is the window's request.
    sim->setSimRate(0);
    form.efis_capt->click();
    ASSERT_TRUE(waitUntil(
        [] { return MSFSON == 1 && aircraft == 1 && old_aircraft == 1 && EFIS_connected == 1; },
        kLong))
        << log();
    EXPECT_EQ(syncEvents("EVENT_STOCK_SYNC_NAVAID_1"), 0);

    form.efis_both->click();
    ASSERT_TRUE(waitUntil([&] { return syncEvents("EVENT_STOCK_SYNC_NAVAID_2") == 1; }, kLong));
    EXPECT_EQ(EFIS_both_requested, 0);
    // A while of passes later, still the one.
    waitUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(syncEvents("EVENT_STOCK_SYNC_NAVAID_1"), 1);
    EXPECT_EQ(syncEvents("EVENT_STOCK_SYNC_NAVAID_2"), 1);
}

} // namespace
