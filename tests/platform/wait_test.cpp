// The worker's wait: the standing set of sources and the wake-up another thread posts.
#include "platform/wait.h"
#include "tools/simulator/test_support.h"

#include <array>
#include <chrono>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

struct Pipe {
    Pipe() {
        if (::pipe(fds) != 0) throw std::runtime_error("no pipe");
    }
    ~Pipe() { close(); }
    void close() {
        for (int& fd : fds)
            if (fd >= 0) ::close(fd), fd = -1;
    }
    void put() { [[maybe_unused]] auto n = ::write(fds[1], "x", 1); }
    int fds[2] = {-1, -1};
};

using Seen = std::array<sky::WaitSource, sky::kMaxWaitSources>;

TEST(WaitSet, TellsWhichSlotIsReadableAndWhichHungUp) {
    sky::WaitSet set;
    Pipe quiet, talking, ended;
    set.watch(0, quiet.fds[0]);
    set.watch(3, talking.fds[0]);
    set.watch(5, ended.fds[0]);
    talking.put();
    ::close(ended.fds[1]);
    ended.fds[1] = -1;
    Seen seen;
    set.wait(seen, 5s);
    EXPECT_FALSE(seen[0].ready);
    EXPECT_TRUE(seen[3].ready);
    EXPECT_FALSE(seen[3].gone);
    EXPECT_TRUE(seen[5].gone);
    set.watch(5, -1); // left out: only the readable pipe is seen
    set.wait(seen, 0s);
    EXPECT_TRUE(seen[3].ready);
    EXPECT_FALSE(seen[5].ready || seen[5].gone);
}

// A session ends and the next one's socket gets the same descriptor number: with the new
// identity the new file is watched, not the closed one.
TEST(WaitSet, ANumberThatComesBackForAnotherFileIsWatchedUnderItsNewIdentity) {
    sky::WaitSet set;
    auto first = std::make_unique<Pipe>();
    const int number = first->fds[0];
    set.watch(1, number, 1);
    Seen seen;
    set.wait(seen, 0s);
    first.reset();
    Pipe second; // the lowest free numbers: the ones just given back
    ASSERT_EQ(second.fds[0], number);
    set.watch(1, second.fds[0], 2);
    second.put();
    set.wait(seen, 5s);
    EXPECT_TRUE(seen[1].ready);
}

// A connection that the network is still making, watched for writing: the wait ends when it
// is made, not before.  The listener's full queue holds the connection back until there is room;
// the client's next request (a second after its first) then completes it.  Only a wait that
// misses it lasts the whole minute.
TEST(WaitSet, AConnectionBeingMadeIsReadyForWritingOnceItIsMade) {
    standin::StalledListener listener;
    const int client = standin::connectLoopback(listener.port());
    ASSERT_GE(client, 0);
    ASSERT_EQ(listener.connectsInProgress(), 1u);
    sky::WaitSet set;
    set.watch(2, client, 0, true);
    Seen seen;
    set.wait(seen, 0s);
    EXPECT_FALSE(seen[2].ready || seen[2].gone); // still being made
    listener.makeRoom();
    set.wait(seen, 60s);
    EXPECT_TRUE(seen[2].ready);
    EXPECT_FALSE(seen[2].gone);
    EXPECT_EQ(listener.connectsInProgress(), 0u);
    int error = -1;
    socklen_t length = sizeof error;
    ASSERT_EQ(::getsockopt(client, SOL_SOCKET, SO_ERROR, &error, &length), 0);
    EXPECT_EQ(error, 0); // made, not refused
    ::close(client);
}

} // namespace
