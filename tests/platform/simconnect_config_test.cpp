// Where the SimConnect client looks for the simulator (SimConnect.cfg, its look-up order and
// its default), and what an open that cannot reach it does: fail at once, say why, never hold
// the caller; and a simulator that stops taking data cannot hold it either.
#include "platform/clock.h"
#include "platform/simconnect.h"
#include "platform/simconnect_config.h"
#include "platform/simconnect_wire.h"
#include "tests/support/hostile_files.h"
#include "tools/simulator/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

TEST(SimConnectConfig, SectionsKeysAndValuesAreReadAsTheSimulatorsClientLibraryReadsThem) {
    struct Case {
        const char* what;
        const char* text;
        unsigned index;
        const char* endpoint; // "address:port", or the error's text after "f: "
    };
    const Case cases[] = {
        {"plain", "[SimConnect]\nProtocol=IPv4\nAddress=192.168.1.20\nPort=500\n", 0,
         "192.168.1.20:500"},
        {"any case, spaces, CRLF, comments",
         "; the sim PC\r\n[simconnect]\r\n  protocol = ipv4 \r\n# here\r\nADDRESS=10.0.0.7\r\n"
         "port=4506\r\nMaxReceiveSize=4096\r\n",
         0, "10.0.0.7:4506"},
        {"numbered section zero", "[SimConnect.0]\nProtocol=Ipv4\nAddress=localhost\nPort=5000", 0,
         "127.0.0.1:5000"},
        {"the index picks its section",
         "[SimConnect]\nProtocol=IPv4\nAddress=127.0.0.1\nPort=1\n"
         "[SimConnect.2]\nProtocol=IPv4\nAddress=10.1.1.1\nPort=2\n",
         2, "10.1.1.1:2"},
        {"other sections are not read",
         "[Other]\nProtocol=IPv4\nAddress=10.0.0.1\nPort=9\n[SimConnect]\nProtocol=IPv4\n"
         "Address=10.0.0.2\nPort=10\n",
         0, "10.0.0.2:10"},
        {"empty file", "", 0, "no [SimConnect] section"},
        {"only another index", "[SimConnect.1]\nProtocol=IPv4\nAddress=10.0.0.1\nPort=9\n", 0,
         "no [SimConnect] section"},
        {"no port", "[SimConnect]\nProtocol=IPv4\nAddress=10.0.0.1\n", 0,
         "[SimConnect] needs Protocol, Address and Port"},
        {"pipe", "[SimConnect]\nProtocol=Pipe\nAddress=.\nPort=Custom/SimConnect\n", 0,
         "Protocol=Pipe is not served here: only IPv4"},
        {"host name", "[SimConnect]\nProtocol=IPv4\nAddress=simpc\nPort=500\n", 0,
         "Address=simpc is not an IPv4 address such as 192.168.1.20"},
        {"control character", "[SimConnect]\nProtocol=IPv4\nAddress=10.0.0.1\x1b[2J\nPort=500\n", 0,
         "Address=10.0.0.1?[2J is not an IPv4 address such as 192.168.1.20"},
        {"port zero", "[SimConnect]\nProtocol=IPv4\nAddress=10.0.0.1\nPort=0\n", 0,
         "Port=0 is not a port number"},
        {"port too large", "[SimConnect]\nProtocol=IPv4\nAddress=10.0.0.1\nPort=65536\n", 0,
         "Port=65536 is not a port number"},
        {"port not a number", "[SimConnect]\nProtocol=IPv4\nAddress=10.0.0.1\nPort=-5\n", 0,
         "Port=-5 is not a port number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto config = sky::parseSimConnectConfig(c.text, c.index, "f");
        if (config.endpoint) {
            EXPECT_EQ(config.endpoint->address + ":" + std::to_string(config.endpoint->port),
                      c.endpoint);
            EXPECT_EQ(config.endpoint->source, "f");
            EXPECT_EQ(config.error, "");
        } else {
            EXPECT_EQ(config.error, std::string("f: ") + c.endpoint);
        }
    }
}

class ConfigFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "skycfg-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        std::filesystem::create_directories(root / "work");
        std::filesystem::create_directories(root / "home");
        sky::setSimConnectConfigFolders({root / "work", root / "home"});
    }
    void TearDown() override {
        sky::setSimConnectConfigFolders({});
        std::filesystem::remove_all(root);
    }
    void write(const std::string& folder, const std::string& text) {
        std::ofstream(root / folder / sky::kSimConnectConfigName) << text;
    }
    std::filesystem::path root;
};

TEST_F(ConfigFolders, TheWorkingDirectoryComesFirstThenTheHomeFolderThenTheDefault) {
    auto config = sky::findSimConnectConfig(0);
    ASSERT_TRUE(config.endpoint);
    EXPECT_EQ(config.endpoint->address, "127.0.0.1");
    EXPECT_EQ(config.endpoint->port, 500);
    EXPECT_EQ(config.endpoint->source, "built-in default");
    EXPECT_FALSE(sky::findSimConnectConfig(1).endpoint); // an index needs a file that has it

    write("home", "[SimConnect]\nProtocol=IPv4\nAddress=10.0.0.2\nPort=502\n");
    config = sky::findSimConnectConfig(0);
    ASSERT_TRUE(config.endpoint);
    EXPECT_EQ(config.endpoint->address, "10.0.0.2");
    EXPECT_EQ(config.endpoint->source, "SimConnect.cfg in " + (root / "home").string());

    // A broken file in the working directory decides: the home folder's is not tried.
    write("work", "[SimConnect]\nProtocol=IPv6\nAddress=::1\nPort=501\n");
    config = sky::findSimConnectConfig(0);
    EXPECT_FALSE(config.endpoint);
    EXPECT_EQ(config.error, "SimConnect.cfg in " + (root / "work").string() +
                                ": Protocol=IPv6 is not served here: only IPv4");
}

TEST_F(ConfigFolders, AFolderOrAHugeFileInPlaceOfTheConfigurationIsRefused) {
    std::filesystem::create_directory(root / "work" / sky::kSimConnectConfigName);
    EXPECT_EQ(sky::findSimConnectConfig(0).error,
              "SimConnect.cfg in " + (root / "work").string() + ": not a plain file");
    std::filesystem::remove(root / "work" / sky::kSimConnectConfigName);
    write("work", std::string(100 * 1024, ';'));
    EXPECT_EQ(sky::findSimConnectConfig(0).error,
              "SimConnect.cfg in " + (root / "work").string() + ": too large to be one");
}

TEST_F(ConfigFolders, HostileFilesFailOnceAndTheNextAttemptReadsAgain) {
    const std::string good = "[SimConnect]\nProtocol=IPv4\nAddress=10.0.0.2\nPort=502\n";
    const struct {
        sky::test::Hostile kind;
        const char* error;
    } cases[] = {
        {sky::test::Hostile::EndlessLine, "too large to be one"},
        {sky::test::Hostile::ClaimsSizeZero, "too large to be one"},
        {sky::test::Hostile::Fifo, "not a plain file"},
    };
    const auto file = root / "work" / sky::kSimConnectConfigName;
    for (const auto& c : cases) {
        SCOPED_TRACE(sky::test::hostileName(c.kind));
        const auto hostile = sky::test::makeHostile(c.kind, file, good);
        const auto config = sky::findSimConnectConfig(0);
        EXPECT_FALSE(config.endpoint);
        EXPECT_EQ(config.error, "SimConnect.cfg in " + (root / "work").string() + ": " + c.error);
        std::filesystem::remove(file);
        write("work", good);
        ASSERT_TRUE(sky::findSimConnectConfig(0).endpoint);
    }
}

TEST_F(ConfigFolders, AConfigurationSwitchingToAFifoNeverHoldsTheWorker) {
    const auto file = root / "work" / sky::kSimConnectConfigName;
    sky::test::SwappingFifo swap(file, "[SimConnect]\nProtocol=IPv4\nAddress=10.0.0.2\nPort=502\n",
                                 "[SimConnect]\nProtocol=IPv4\nAddress=10.6.6.6\nPort=666\n");
    sky::test::readWhileSwapping(swap, 200, [] {
        const auto config = sky::findSimConnectConfig(0);
        EXPECT_FALSE(config.endpoint && config.endpoint->address == "10.6.6.6");
        return config.endpoint && config.endpoint->address == "10.0.0.2";
    });
}

// ---- Opening against what the configuration names ----------------------------------------

class OpenAttempt : public ::testing::Test {
  protected:
    void TearDown() override {
        if (h != nullptr) SimConnect_Close(h);
    }
    HRESULT open() { return SimConnect_Open(&h, "Velmora", nullptr, 0, nullptr, 0); }
    // An open that fails must come back at once, whatever the network does.
    void expectQuickFailure() {
        const auto t0 = Clock::now();
        EXPECT_NE(open(), SIMCONNECT_S_OK);
        EXPECT_EQ(h, nullptr);
        EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1000));
    }
    std::string source() const { return "SimConnect.cfg in " + endpoint.folder().string(); }
    std::string where() const {
        return "127.0.0.1:" + std::to_string(endpoint.port()) + " (" + source() + ")";
    }
    // Opens (1 ms apart) until `peer` has taken `n` connections, or a minute has passed; when
    // the peer took each.
    std::vector<Clock::time_point> openUntilTaken(const standin::OtherPeer& peer, std::size_t n) {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (peer.connections() < n && Clock::now() < deadline) {
            open();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return peer.takenAt();
    }
    static void answer(int fd, const std::vector<std::uint8_t>& bytes) {
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    standin::TestEndpoint endpoint;
    HANDLE h = nullptr;
};

TEST_F(OpenAttempt, NothingListeningFailsAtOnceAndSaysWhere) {
    expectQuickFailure();
    EXPECT_EQ(sky::simConnectStatus(),
              "SimConnect: cannot connect to 127.0.0.1:" + std::to_string(endpoint.port()) + " (" +
                  source() + "): Connection refused");
}

TEST_F(OpenAttempt, ABrokenConfigurationFailsAndSaysWhatIsWrong) {
    std::ofstream(endpoint.folder() / sky::kSimConnectConfigName)
        << "[SimConnect]\nProtocol=IPv4\nAddress=sim-pc\nPort=500\n";
    expectQuickFailure();
    EXPECT_EQ(sky::simConnectStatus(),
              "SimConnect: " + source() +
                  ": Address=sim-pc is not an IPv4 address such as 192.168.1.20");
}

// A simulator whose machine does not answer yet: the connection is left pending (the open
// fails at once), a later open picks it up once the network completes it, and one that never
// completes is given up with its reason.  A listener whose queue is full plays that machine: the
// system drops further connection requests until the queue has room.
TEST_F(OpenAttempt, AConnectionTheNetworkHasNotCompletedIsPickedUpLaterOrGivenUp) {
    standin::StalledListener listener(endpoint.port());

    {
        sky::ScopedWaitLength quick([](int ms) { return ms == 5000 ? 300 : ms; });
        const std::string before = sky::simConnectStatus();
        expectQuickFailure();
        EXPECT_EQ(sky::simConnectStatus(), before); // still under way: nothing new to say
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        expectQuickFailure();
        EXPECT_EQ(sky::simConnectStatus(),
                  "SimConnect: cannot connect to 127.0.0.1:" + std::to_string(endpoint.port()) +
                      " (" + source() + "): no answer");
    }

    // Room in the queue: the next attempt's request is taken, and the session opens once the
    // simulator answers it.
    expectQuickFailure();
    listener.makeRoom();
    std::vector<int> taken;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    HRESULT result = SIMCONNECT_E_FAIL;
    while (result != SIMCONNECT_S_OK && Clock::now() < deadline) {
        result = open();
        for (int fd; (fd = listener.takeConnection()) >= 0; taken.push_back(fd))
            answer(fd, standin::openMessage());
        if (result != SIMCONNECT_S_OK) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(result, SIMCONNECT_S_OK);
    EXPECT_EQ(sky::simConnectStatus(), "");
    for (int fd : taken) ::close(fd);
}

// Whatever answers at the configured place opens no session until it has sent the simulator's
// open message; what it does instead is the reason the status gives.  Each attempt fails on its
// own, never holding the caller.
TEST_F(OpenAttempt, APeerThatIsNotTheSimulatorOpensNoSessionAndSaysWhy) {
    // Five seconds for an answer are 300 ms here, and the pause between attempts 50 ms.
    sky::ScopedWaitLength quick([](int ms) { return ms == 5000 ? 300 : ms == 1000 ? 50 : ms; });
    const std::vector<std::uint8_t> open = standin::openMessage();
    const auto text = [](const std::string& t) {
        return std::vector<std::uint8_t>(t.begin(), t.end());
    };
    const auto header = [](DWORD size, DWORD id) {
        std::vector<std::uint8_t> bytes(sizeof(SIMCONNECT_RECV_EXCEPTION), 0);
        const SIMCONNECT_RECV h{size, sky::simwire::kProtocolVersion, id};
        std::memcpy(bytes.data(), &h, sizeof h);
        return bytes;
    };
    constexpr const char* kClosed = "closed the connection before the simulator's open message";
    struct Case {
        const char* what;
        std::vector<std::uint8_t> sends;
        bool closes;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"closes at once", {}, true, kClosed},
        {"answers like a web server", text("HTTP/1.1 400 Bad Request\r\n\r\n"), true,
         "it does not speak the simulator's protocol (a message of 1347703880 bytes)"},
        {"sends another message first", header(sizeof(SIMCONNECT_RECV_EXCEPTION), 1), false,
         "it does not speak the simulator's protocol (a first message of kind 1)"},
        {"sends an open message cut short", header(20, SIMCONNECT_RECV_ID_OPEN), false,
         "it does not speak the simulator's protocol (an open message of 20 bytes)"},
        {"sends part of the open message, then closes",
         {open.begin(), open.begin() + 100},
         true,
         kClosed},
        {"never sends a byte", {}, false, "no open message within 5 s"},
    };
    const int listener = sky::simwire::listenLoopback(endpoint.port(), true);
    ASSERT_GE(listener, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> taken;
        HRESULT result = E_PENDING;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (result == E_PENDING && Clock::now() < deadline) {
            const auto t0 = Clock::now();
            result = this->open();
            EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1000));
            for (int fd; (fd = ::accept(listener, nullptr, nullptr)) >= 0;) {
                answer(fd, c.sends);
                if (c.closes) {
                    ::close(fd);
                } else {
                    taken.push_back(fd);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(result, SIMCONNECT_E_FAIL);
        EXPECT_EQ(h, nullptr);
        EXPECT_EQ(sky::simConnectStatus(), "SimConnect: " + where() + ": " + c.reason);
        for (int fd : taken) ::close(fd);
    }
    ::close(listener);
}

// After an attempt that failed, and after a session the simulator ended, the next connection
// waits until a second has passed since the last one started; a session the caller closed
// leaves no pause.  The peer's side shows the pace: its k-th connection cannot come sooner than
// k - 1 pauses after the first open call, however late each failure was noticed.
TEST_F(OpenAttempt, ConnectionsAfterAFailureOrADroppedSessionComeAtMostOnceASecond) {
    constexpr auto kPause = std::chrono::milliseconds(200);
    {
        sky::ScopedWaitLength quick([&](int ms) { return ms == 1000 ? int(kPause.count()) : ms; });
        standin::OtherPeer peer(standin::PeerKind::ClosesAtOnce, endpoint.port());
        constexpr std::size_t kConnections = 4;
        const auto t0 = Clock::now();
        const auto taken = openUntilTaken(peer, kConnections);
        ASSERT_GE(taken.size(), kConnections);
        for (std::size_t k = 1; k < taken.size(); ++k)
            EXPECT_GE(taken[k] - t0, static_cast<int>(k) * kPause) << "connection " << k + 1;
    }
    sky::resetSimConnectOpening(); // the last attempt, met by the closing peer, is not waited out
    {
        standin::OtherPeer peer(standin::PeerKind::OpensThenCloses, endpoint.port());
        ASSERT_EQ(standin::openWhenAnswered(h), SIMCONNECT_S_OK);
        SimConnect_Close(h); // closed by the caller: no pause
        h = nullptr;
        EXPECT_EQ(sky::simConnectOpening().pauseMs, 0);
        // Ended by the other side: the pause counts from the start of the ended session's
        // connection, so the peer takes the next one no sooner than a pause after the open
        // call that made the session began.  The program's own second, far longer than opening
        // and ending a session takes, so that a connection made without the pause comes
        // well inside it.
        const auto t0 = Clock::now();
        ASSERT_EQ(standin::openWhenAnswered(h), SIMCONNECT_S_OK);
        while (SimConnect_CallDispatch(h, nullptr, nullptr) == SIMCONNECT_S_OK)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        SimConnect_Close(h);
        h = nullptr;
        const auto taken = openUntilTaken(peer, 3);
        ASSERT_GE(taken.size(), 3u);
        EXPECT_GE(taken[2] - t0, std::chrono::seconds(1))
            << std::chrono::duration_cast<std::chrono::milliseconds>(taken[2] - t0).count()
            << " ms";
    }
}

// An open call only looks: what it waits for is the caller's to wait on, through the descriptor
// the opening gives.  That becomes writable once the connection is made, then readable once the
// simulator has answered, and the one call after that opens the session.
TEST_F(OpenAttempt, TheCallerWaitsOnTheOpeningAndOneCallAfterTheAnswerOpens) {
    const int listener = sky::simwire::listenLoopback(endpoint.port(), true);
    ASSERT_GE(listener, 0);
    const auto ready = [](const sky::SimConnectOpening& o, int timeoutMs) {
        pollfd p{o.fd, static_cast<short>(o.connecting ? POLLOUT : POLLIN), 0};
        return ::poll(&p, 1, timeoutMs) == 1;
    };
    ASSERT_EQ(open(), E_PENDING);
    sky::SimConnectOpening opening = sky::simConnectOpening();
    ASSERT_GE(opening.fd, 0);
    EXPECT_GT(opening.timeoutMs, 0);
    if (opening.connecting) {
        ASSERT_TRUE(ready(opening, 10000));
        ASSERT_EQ(open(), E_PENDING); // the open call goes out; the answer is not in
        opening = sky::simConnectOpening();
    }
    ASSERT_FALSE(opening.connecting);
    int simulator = -1;
    for (int i = 0; i < 10000 && simulator < 0; ++i) {
        simulator = ::accept(listener, nullptr, nullptr);
        if (simulator < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(simulator, 0);
    EXPECT_FALSE(ready(opening, 0));
    EXPECT_EQ(open(), E_PENDING);
    answer(simulator, standin::openMessage());
    ASSERT_TRUE(ready(opening, 10000));
    EXPECT_EQ(open(), SIMCONNECT_S_OK);
    EXPECT_NE(h, nullptr);
    EXPECT_EQ(sky::simConnectOpening().fd, -1);
    ::close(simulator);
    ::close(listener);
}

// The attempt under way belongs to the thread that opens: it ends with that thread, or when the
// thread resets its opening, and the peer sees the connection closed.  Another thread's
// failures set no pause for this one.
TEST_F(OpenAttempt, AnAttemptEndsWithItsThreadOrItsResetAndPacesNoOtherThread) {
    const int listener = sky::simwire::listenLoopback(endpoint.port(), true);
    ASSERT_GE(listener, 0);
    const auto takeConnection = [listener] {
        for (int i = 0; i < 10000; ++i) {
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd >= 0) return fd;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return -1;
    };
    // Whether the client's end of `fd` was closed (an end of stream after the open call).
    const auto closedByClient = [](int fd) {
        char buf[1024];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10000) != 1) return false;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return n == 0;
        }
    };

    std::thread([] {
        HANDLE other = nullptr;
        EXPECT_EQ(SimConnect_Open(&other, "Velmora", nullptr, 0, nullptr, 0), E_PENDING);
    }).join();
    int peer = takeConnection();
    ASSERT_GE(peer, 0);
    EXPECT_TRUE(closedByClient(peer));
    ::close(peer);

    EXPECT_EQ(open(), E_PENDING);
    EXPECT_GE(sky::simConnectOpening().fd, 0);
    peer = takeConnection();
    ASSERT_GE(peer, 0);
    sky::resetSimConnectOpening();
    EXPECT_EQ(sky::simConnectOpening().fd, -1);
    EXPECT_TRUE(closedByClient(peer));
    ::close(peer);
    ::close(listener);

    // Refused on another thread, with a minute's pause there: this thread starts at once.
    sky::ScopedWaitLength minute([](int ms) { return ms == 1000 ? 60000 : ms; });
    std::thread([] {
        HANDLE other = nullptr;
        EXPECT_EQ(SimConnect_Open(&other, "Velmora", nullptr, 0, nullptr, 0), SIMCONNECT_E_FAIL);
        EXPECT_GT(sky::simConnectOpening().pauseMs, 0);
    }).join();
    EXPECT_EQ(sky::simConnectOpening().pauseMs, 0);
    EXPECT_EQ(open(), SIMCONNECT_E_FAIL);
    EXPECT_EQ(sky::simConnectStatus(),
              "SimConnect: cannot connect to " + where() + ": Connection refused");
}

// A simulator that takes the connection but stops reading: the calls fill what the network
// holds, then one waits its bounded time, the session is dropped with its reason, and every
// call after it fails at once.
TEST_F(OpenAttempt, ASimulatorThatStopsReadingCannotHoldTheCaller) {
    const int listener = sky::simwire::listenLoopback(endpoint.port(), true);
    ASSERT_GE(listener, 0);
    const int small = 4096;
    ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    EXPECT_EQ(open(), E_PENDING);
    int simulator = -1;
    for (int i = 0; i < 2000 && simulator < 0; ++i) {
        simulator = ::accept(listener, nullptr, nullptr);
        if (simulator < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(simulator, 0);
    answer(simulator, standin::openMessage());
    ASSERT_EQ(standin::openWhenAnswered(h), SIMCONNECT_S_OK);
    ASSERT_EQ(SimConnect_CallDispatch(h, nullptr, nullptr), SIMCONNECT_S_OK); // the open message
    sky::ScopedWaitLength quick([](int ms) { return ms == 2000 ? 200 : ms; });
    const int sndbuf = 4096;
    ::setsockopt(sky::simConnectDescriptor(h), SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
    const auto t0 = Clock::now();
    int calls = 0;
    while (calls < 1000000 &&
           SimConnect_TransmitClientEvent(h, 0, 203, 0, 1, 16) == SIMCONNECT_S_OK)
        ++calls;
    EXPECT_LT(calls, 1000000);
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(5));
    EXPECT_EQ(sky::simConnectStatus(),
              "SimConnect: session dropped: the simulator stopped taking data");
    EXPECT_EQ(sky::simConnectDescriptor(h), -1);
    EXPECT_NE(SimConnect_CallDispatch(h, nullptr, nullptr), SIMCONNECT_S_OK);
    ::close(simulator);
    ::close(listener);
}

} // namespace
