// The rig's reading of a profile's set-up column: the commands the panel receives, in order.
#include "tools/rig/rig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& t : texts) out += t;
    return out;
}

TEST(RigSetUp, RunOfAColumnIsWhatThePanelReceives) {
    struct Case {
        const char* profile;
        ProfileSetup setup;
        const char* wire;
    };
    const Case cases[] = {
        {"stock", stockSetup,
         "8,Q990,K0,-99,+0,n49000,b100,[6000,]-6000,Z9900,X-9900,^,O,I,Y,W,}2799,(3201,$948,=1084,"
         "%0,"},
        // the aircraft mode after the rounding, windows off but the altitude's
        {"Fenix", fenixSetup,
         "Q400,K100,-99,+10,n49000,b100,[6000,]-6000,Z9900,X-9900,&,7,o,i,Y,w,}2200,(3248,$745,"
         "=1100,%0,"},
        {"FlyByWire A380, new variant", fbwSetup(true, true),
         "7,Q399,K100,-99,+10,n49000,b100,[6000,]-6000,Z9900,X-9900,&,O,I,Y,W,}2200,(3248,$745,"
         "=1100,%111011000011100011,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        const auto run = sky::rig::setUpRun(c.setup);
        EXPECT_EQ(joined(run), c.wire);
        EXPECT_EQ(run.size(), 21u); // one text per command
    }
}

} // namespace
