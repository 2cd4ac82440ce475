// The session's named mutex and window finding over POSIX: private session folder, locks
// that die with their owner, stale sockets, and requests answered by the window's owner.
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Runs the session mutex and the window beacon against real files in a throwaway folder. SetUp
// makes that folder and names it in XDG_RUNTIME_DIR before a test creates anything, so no lock or
// socket of an earlier test is met. The window tests publish a WindowBeacon, look it up by title,
// then send requests whose result is what the beacon's callback returned.
class SessionFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = "/tmp/skyses-XXXXXX";
        // mkdtemp writes the final name over the X's, hence a mutable string, and creates the
        // folder with mode 0700, closed to others.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

constexpr const char* kTitle = "Velmora MSFS 2020 2024 RWK";

} // namespace

TEST_F(SessionFolder, FolderOpenToOthersIsRefusedAndTheProgramStartsAnyway) {
    std::filesystem::permissions(dir_, std::filesystem::perms::all);
    EXPECT_FALSE(sky::sessionObjectsFolder().has_value());
    sky::NamedMutex mutex("Local\\Velmora_MSFS_RWK_2020_2024");
    EXPECT_FALSE(mutex.valid());
    // Both answers are false: a caller that quits only when alreadyExisted() is true still starts
    // without a usable lock.
    EXPECT_FALSE(mutex.alreadyExisted());
    EXPECT_EQ(sky::FindWindowA(kTitle), nullptr);
}

TEST_F(SessionFolder, NoPublishedWindowIsNotFound) {
    EXPECT_EQ(sky::FindWindowA(kTitle), nullptr);
}

TEST_F(SessionFolder, FinderRestoresAndRaisesThroughTheBeacon) {
    std::atomic<int> opened{0}, raised{0};
    // The first callback answers OpenIcon, the second SetForegroundWindow; the comma counts the
    // call, then returns true as the reply.
    sky::WindowBeacon beacon(kTitle,
                             {[&] { return ++opened, true; }, [&] { return ++raised, true; }});
    ASSERT_TRUE(beacon.listening());
    auto window = sky::FindWindowA(kTitle);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(sky::OpenIcon(*window));
    EXPECT_TRUE(sky::SetForegroundWindow(*window));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(raised, 1);
    // Another title is another window.
    EXPECT_EQ(sky::FindWindowA("Some other window"), nullptr);
}

TEST_F(SessionFolder, FailedRestoreIsReported) {
    sky::WindowBeacon beacon(kTitle, {[] { return false; }, [] { return true; }});
    auto window = sky::FindWindowA(kTitle);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(sky::OpenIcon(*window));
}

TEST_F(SessionFolder, StaleSocketOfACrashedInstanceIsReplaced) {
    // A socket file nobody listens on, as a killed instance leaves it.
    const auto stale = dir_ / "win-Velmora_MSFS_2020_2024_RWK.sock";
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", stale.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Closing a bound Unix socket leaves its file behind, so the path exists but a connection to
    // it is refused.
    close(fd);
    EXPECT_EQ(sky::FindWindowA(kTitle), nullptr); // nobody answers there

    std::atomic<int> opened{0};
    sky::WindowBeacon beacon(kTitle, {[&] { return ++opened, true; }, [] { return true; }});
    // Binding to an existing path fails with EADDRINUSE, so listening here means the leftover file
    // was cleared first.
    ASSERT_TRUE(beacon.listening());
    auto window = sky::FindWindowA(kTitle);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(sky::OpenIcon(*window));
    EXPECT_EQ(opened, 1);
}

TEST_F(SessionFolder, MutexNamesAreSeparateAndTheLockFileIsNoSymlinkTarget) {
    sky::NamedMutex a("Local\\one");
    sky::NamedMutex b("Local\\two");
    EXPECT_FALSE(a.alreadyExisted());
    EXPECT_FALSE(b.alreadyExisted());
    // A symlink planted where a lock file goes is not followed.
    const auto target = dir_ / "target";
    // The temporary stream closes at the end of this statement, so "keep" is on disk before the
    // mutex is tried.
    std::ofstream(target) << "keep";
    std::filesystem::create_symlink(target, dir_ / "mutex-three.lock");
    sky::NamedMutex c("Local\\three");
    EXPECT_FALSE(c.valid());
    std::ifstream in(target);
    std::string content;
    in >> content;
    // Unchanged text shows the target was neither truncated nor overwritten through the link.
    EXPECT_EQ(content, "keep");
}
