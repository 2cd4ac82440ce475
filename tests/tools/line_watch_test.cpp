// The benchmark's watch on the panel's line, with the test in the bridge's place: it reads the
// line, and sends the hardware check that makes the panel answer onto the same line.
#include "tools/bench/line_watch.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "tests/support/temp_ports.h"
#include "tools/rig/rig.h"

namespace {

using namespace std::chrono_literals;
using sky::bench::Seen;

constexpr const char* kMessage = "956;"; // the EFIS module's report, as the bench sends it
constexpr std::size_t kAnswer = 8;       // "901;956;", the panel's answer to "C,"

class Watch : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_GE(bridge, 0); }
    void TearDown() override { ::close(bridge); }

    // The bridge reads `count` bytes off the line, waiting for them (less when they do not
    // come).
    std::string read(std::size_t count) {
        std::string got;
        char buffer[64];
        while (got.size() < count) {
            pollfd fd{bridge, POLLIN, 0};
            if (::poll(&fd, 1, 10000) != 1) break;
            const ssize_t n = ::read(bridge, buffer, std::min(sizeof buffer, count - got.size()));
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    // The bridge sends the hardware check; returns once the panel's answer is on the line.
    void check() {
        const std::size_t handled = panel.handledBytes();
        ASSERT_EQ(::write(bridge, "C,", 2), 2);
        ASSERT_TRUE(sky::rig::waitFor([&] { return panel.handledBytes() >= handled + 2; }, 10s));
    }

    sky::test::TempPorts ports;
    sky::emu::PanelEmulator panel{ports.dir(), 7};
    sky::bench::LineWatch watch{panel};
    int bridge = ::open(panel.entry().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
};

// What the bridge and the panel do, in order, and what each look of the watch must say.
struct Step {
    enum { Send, Read, Check, Look } what;
    std::size_t bytes = 0;       // Read: how many
    Seen expect = Seen::Waiting; // Look
};

TEST_F(Watch, TellsTheMessageReadOnlyWhileItIsAllThePanelWrote) {
    const std::size_t message = std::string(kMessage).size();
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"read before the first look",
         {{Step::Send}, {Step::Read, message}, {Step::Look, 0, Seen::Read}}},
        {"waiting, then read",
         {{Step::Send},
          {Step::Look, 0, Seen::Waiting},
          {Step::Read, message},
          {Step::Look, 0, Seen::Read}}},
        // The bridge took the message before the first look; the answer to its check followed
        // and was read in turn: its going must not pass for the message's.
        {"read unseen, then an answer came and went",
         {{Step::Send},
          {Step::Read, message},
          {Step::Check},
          {Step::Look, 0, Seen::Mixed},
          {Step::Read, kAnswer},
          {Step::Look, 0, Seen::Mixed}}},
        {"an answer behind the unread message",
         {{Step::Send},
          {Step::Look, 0, Seen::Waiting},
          {Step::Check},
          {Step::Read, message + kAnswer},
          {Step::Look, 0, Seen::Mixed}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Step& step : c.steps) {
            switch (step.what) {
            case Step::Send:
                ASSERT_TRUE(watch.send(kMessage));
                break;
            case Step::Read:
                ASSERT_EQ(read(step.bytes).size(), step.bytes);
                break;
            case Step::Check:
                check();
                break;
            case Step::Look:
                EXPECT_EQ(watch.look(), step.expect);
                break;
            }
        }
        ASSERT_EQ(watch.unread(), 0); // each case leaves the line empty for the next
    }
}

TEST_F(Watch, WritesNothingWhileTheLineHoldsOtherBytes) {
    check();
    const std::size_t sent = panel.sentBytes();
    EXPECT_FALSE(watch.send(kMessage));
    EXPECT_EQ(panel.sentBytes(), sent);
    EXPECT_EQ(read(kAnswer), "901;956;");
    EXPECT_TRUE(watch.send(kMessage));
    EXPECT_EQ(read(4), kMessage);
    EXPECT_EQ(watch.look(), Seen::Read);
}

// The pseudo-terminal hands written bytes on a moment later, by a kernel worker that has to
// wake for it after a pause: a look right after the write must wait for them rather than find
// the line empty.  Many writes, each after a pause, since the worker is often quicker.
TEST_F(Watch, NeverTakesAMessageOnItsWayForRead) {
    for (int i = 0; i < 1000; ++i) {
        std::this_thread::sleep_for(2ms);
        ASSERT_TRUE(watch.send(kMessage));
        ASSERT_EQ(watch.look(), Seen::Waiting) << "write " << i;
        ASSERT_EQ(read(4), kMessage);
        ASSERT_EQ(watch.look(), Seen::Read) << "write " << i;
    }
}

} // namespace
