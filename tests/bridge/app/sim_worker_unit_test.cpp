// The simulator worker's decisions on their own: the count of failed dispatch calls.
#include "bridge/app/settings.h"
#include "bridge/app/sim_worker.h"
#include "bridge/profiles/kit/frame.h"
#include "tests/bridge/app/app_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(DispatchCount, TwoHundredFailuresKeepTheSessionTheNextEndsIt) {
    apptest::resetSharedState();
    autostart = 0;
    MSFSON = 1;
    failcount = 0;
    hresult = SIMCONNECT_E_FAIL;
    for (int i = 0; i < kSessionEndFailures - 1; ++i) ASSERT_TRUE(dispatchCounted()) << i;
    hresult = SIMCONNECT_S_OK;
    EXPECT_TRUE(dispatchCounted());
    EXPECT_EQ(failcount, 0);
    hresult = SIMCONNECT_E_FAIL;
    for (int i = 0; i < kSessionEndFailures - 1; ++i) ASSERT_TRUE(dispatchCounted());
    EXPECT_FALSE(dispatchCounted());
    EXPECT_EQ(MSFSON, 0);
    EXPECT_EQ(failcount, kSessionEndFailures);
}

TEST(DispatchCount, ASuccessAfterAQuitRunsTheSessionOn) {
    apptest::resetSharedState();
    MSFSON = 0; // the quit message cleared it inside the dispatch
    failcount = 5;
    hresult = SIMCONNECT_S_OK;
    EXPECT_TRUE(dispatchCounted());
    EXPECT_EQ(MSFSON, 1);
    hresult = SIMCONNECT_E_FAIL;
    MSFSON = 0;
    EXPECT_FALSE(dispatchCounted()); // a failure with the session marked gone ends it
}

} // namespace
