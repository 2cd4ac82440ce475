// The Fenix side sync: the add-on's ten sync events, then the first officer's LS and FD
// toggled once per disagreement, the latches shared with the mapping's EXPED key; and on the
// Fenix scenario, the first officer's side answering.
#include "tests/bridge/profiles/fenix/fenix_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fenix_test {
namespace {

const Events syncList = {ev(557), ev(558), ev(559), ev(560), ev(561),
                         ev(562), ev(563), ev(565), ev(564), ev(566)};

Events withList(const Events& after) {
    Events all = syncList;
    all.insert(all.end(), after.begin(), after.end());
    return all;
}

using FenixSideSync = FenixSession;

// One side's switch over successive calls: the toggle once per disagreement.
TEST_F(FenixSideSync, ToggleOncePerDisagreement) {
    struct Switch {
        const char* what;
        int &captain, &firstOfficer, &latch;
        int toggle;
    };
    const Switch switches[] = {
        {"LS", FENIX_LS1, FENIX_LS2, FENIX_LS_SYNC, 333},
        {"FD", FENIX_FD1, FENIX_FD2, FENIX_FD_SYNC, 335},
    };
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.what);
        startState();
        s.captain = 1;
        s.firstOfficer = 0;
        EXPECT_EQ(eventsOf(efisBothFenix), withList({ev(s.toggle)}));
        EXPECT_EQ(s.latch, 1);
        // The aircraft has not answered yet: nothing more, however many calls.
        EXPECT_EQ(eventsOf(efisBothFenix), syncList);
        EXPECT_EQ(eventsOf(efisBothFenix), syncList);
        s.firstOfficer = 1; // the sides agree
        EXPECT_EQ(eventsOf(efisBothFenix), syncList);
        EXPECT_EQ(s.latch, 0);
        s.captain = 0; // and differ anew
        EXPECT_EQ(eventsOf(efisBothFenix), withList({ev(s.toggle)}));
    }
}

TEST_F(FenixSideSync, LsBeforeFd) {
    FENIX_LS2 = 1;
    FENIX_FD1 = 1;
    EXPECT_EQ(eventsOf(efisBothFenix), withList({ev(333), ev(335)}));
}

// The mapping's FD or LS function of the EXPED key toggled the first officer's side first:
// the side sync does not toggle it back while the aircraft has not answered.
TEST_F(FenixSideSync, ToggleOfTheExpedKeysFunctionIsNotRepeated) {
    struct Case {
        int expedStatus;
        int toggle;
    };
    for (const Case& c : {Case{1, 335}, Case{2, 333}}) {
        SCOPED_TRACE(c.expedStatus);
        startState();
        EXPEDSTATUS.store(c.expedStatus);
        FENIX_LS1 = FENIX_FD1 = 1;
        EXPECT_EQ(eventsOf(map_fenix), Events{ev(c.toggle)});
        const Events rest = c.toggle == 333 ? Events{ev(335)} : Events{ev(333)};
        EXPECT_EQ(eventsOf(efisBothFenix), withList(rest));
        EXPECT_EQ(eventsOf(map_fenix), Events{});
    }
}

std::string shippedScenario() {
    std::ifstream in(std::filesystem::path(SKY_SOURCE_DIR) /
                     "tools/simulator/scenarios/fenix-a320-2024.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FenixSideSyncOnScenario : public FenixSession {
  protected:
    FenixSideSyncOnScenario() : FenixSession(0, shippedScenario()) {}

    // Asks the add-on for the four FD and LS read-backs (areas 40 to 43, their own slots) and
    // pumps the Fenix routine until `done` holds (or 5 s).  The requests are with the stand-in
    // before the pumping, so that they never fall into a later action's events.
    bool readUntil(const std::function<bool()>& done) {
        using namespace std::chrono_literals;
        eventsOf([] {
            for (int area = 40; area <= 43; ++area)
                transmitClientEvent(sky::catalogue::readRequestEvent(area), area);
        });
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!done() && std::chrono::steady_clock::now() < end) {
            SimConnect_CallDispatch(hSimconnect, dispatchRoutinefenix, nullptr);
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }
};

// The captain switches LS on: one toggle brings the first officer's LS on too, and the next
// sync finds the sides alike.
TEST_F(FenixSideSyncOnScenario, FirstOfficersLsComesToTheCaptains) {
    sim->setArea("Korventhal-LS1-fenix", 1);
    ASSERT_TRUE(readUntil([] { return FENIX_LS1 == 1 && FENIX_FD1 == 1 && FENIX_FD2 == 1; }));
    ASSERT_EQ(FENIX_LS2, 0);
    EXPECT_EQ(eventsOf(efisBothFenix), withList({ev(333)}));
    ASSERT_TRUE(readUntil([] { return FENIX_LS2 == 1; }));
    EXPECT_EQ(eventsOf(efisBothFenix), syncList);
    EXPECT_EQ(FENIX_LS_SYNC, 0);
}

} // namespace
} // namespace fenix_test
