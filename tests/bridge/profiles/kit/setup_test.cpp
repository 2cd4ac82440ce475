// The set-up sequence of every profile column, byte for byte as the panel receives it.
#include "bridge/profiles/kit/setup.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/panel_port.h"

namespace {

// Captures what the profile set-up writes to the panel link as one string, so a test can compare a
// whole sequence at once.
class ProfileSetupWire : public sky::test::PanelPort {
  protected:
    ProfileSetupWire() : PanelPort(3) {}

    // Everything the panel receives from `send`, up to a marker command sent after it.
    std::string wire(const std::function<void()>& send) {
        // The marker's "6," closes the capture. No expected sequence below contains "6,", so the
        // set-up's own output cannot end it early.
        return wireUpTo(send, sendALTINCDETECT, "6,");
    }
};

struct Column {
    const char* profile;
    ProfileSetup setup;
    const char* wire;
};

// The two flags of fbwSetup act independently, hence four rows. The first switches the last four
// numbers before the % command, for example }2799 to }2200 and $948 to $745; the second changes
// only what follows %. The Fenix row has its own order, with "7," after "&,", and sends o, i and w
// in lower case.
const Column columns[] = {
    {"stock", stockSetup,
     "8,Q990,K0,-99,+0,n49000,b100,[6000,]-6000,Z9900,X-9900,^,O,I,Y,W,}2799,(3201,$948,=1084,%0,"},
    {"FlyByWire classic", fbwSetup(false, false),
     "7,Q399,K100,-99,+10,n49000,b100,[6000,]-6000,Z9900,X-9900,&,O,I,Y,W,}2799,(3201,$948,=1084,"
     "%0,"},
    {"FlyByWire new variant", fbwSetup(true, false),
     "7,Q399,K100,-99,+10,n49000,b100,[6000,]-6000,Z9900,X-9900,&,O,I,Y,W,}2200,(3248,$745,=1100,"
     "%0,"},
    {"FlyByWire A380", fbwSetup(false, true),
     "7,Q399,K100,-99,+10,n49000,b100,[6000,]-6000,Z9900,X-9900,&,O,I,Y,W,}2799,(3201,$948,=1084,"
     "%111011000011100011,"},
    {"FlyByWire A380, new variant", fbwSetup(true, true),
     "7,Q399,K100,-99,+10,n49000,b100,[6000,]-6000,Z9900,X-9900,&,O,I,Y,W,}2200,(3248,$745,=1100,"
     "%111011000011100011,"},
    {"Fenix", fenixSetup,
     "Q400,K100,-99,+10,n49000,b100,[6000,]-6000,Z9900,X-9900,&,7,o,i,Y,w,}2200,(3248,$745,=1100,"
     "%0,"},
    {"FSLabs", fslSetup,
     "7,Q399,K100,-99,+10,n49000,b100,[6000,]-6000,Z9900,X-9900,&,O,I,Y,W,}2199,(3100,$750,=1100,"
     "%0,"},
    {"iniBuilds", iniSetup(false),
     "7,Q399,K100,-99,+10,n49000,b0,[6000,]-6000,Z9900,X-9900,&,O,I,Y,W,}2799,(3201,$948,=1084,"
     "%0,"},
    {"iniBuilds A350", iniSetup(true),
     "7,Q399,K100,-99,+10,n49000,b0,[6000,]-6000,Z9900,X-9900,&,O,I,Y,W,}2799,(3201,$948,=1084,"
     "%111011000011100011,"},
};

TEST_F(ProfileSetupWire, EveryColumnSendsItsSequenceInOrder) {
    for (const Column& c : columns) {
        SCOPED_TRACE(c.profile);
        // Comparing the whole string makes a missing, extra or swapped command fail, and EXPECT
        // lets the remaining columns still run.
        EXPECT_EQ(wire([&] { profile_init(c.setup); }), c.wire);
    }
}

} // namespace
