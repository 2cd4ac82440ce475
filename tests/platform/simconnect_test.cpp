// The SimConnect client layer against the simulator stand-in, in-process over a
// real socket, and against a raw socket that sends malformed messages.
#include "platform/simconnect.h"
#include "platform/simconnect_wire.h"
#include "tools/simulator/standin.h"
#include "tools/simulator/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using standin::Pump;
using standin::Received;

// A scenario that does not parse is recorded as a test failure, and the caller still gets a
// default one to go on with. EXPECT is needed because the ASSERT macros do not compile in a
// function that returns a value.
standin::Scenario scenarioFrom(const std::string& json) {
    std::string error;
    auto s = standin::parseScenario(json, error);
    EXPECT_TRUE(s) << error;
    return s.value_or(standin::Scenario{});
}

class SimConnectSession : public ::testing::Test {
  protected:
    void startStandin(const std::string& json) {
        sim = std::make_unique<standin::Standin>(scenarioFrom(json), endpoint.port());
        std::string error;
        ASSERT_TRUE(sim->listen(error, true)) << error;
        sim->start();
    }
    void TearDown() override {
        if (h != nullptr) SimConnect_Close(h);
        sim.reset();
    }
    // The handle stays in h, where TearDown closes it, so a test must not close it as well.
    HANDLE open() {
        EXPECT_EQ(standin::openWhenAnswered(h), SIMCONNECT_S_OK);
        return h;
    }
    bool hasRecord(const std::string& needle) const {
        for (const auto& r : sim->records())
            if (r.find(needle) != std::string::npos) return true;
        return false;
    }

    standin::TestEndpoint endpoint;
    std::unique_ptr<standin::Standin> sim;
    HANDLE h = nullptr;
};

// The tests below rely on these values: 250 and A20N come back as data items, 1500 as the area's
// content. At 200 frames a second one frame lasts 5 ms.
constexpr const char* kScenario = R"({
    "edition": "MSFS 2024", "frame_hz": 200,
    "atc_model": "A20N", "title": "Airbus A320 Neo",
    "variables": {"AUTOPILOT AIRSPEED HOLD VAR:1": 250, "AUTOPILOT ALTITUDE LOCK VAR:3": 5000},
    "addon": {"installed": true, "areas": {"Velmora_FENIX_ALT_RETURN": 1500}}
})";

TEST_F(SimConnectSession, OpenFailsWhileNothingListens) {
    // Starts out non-null, so the null check below proves that the failing open wrote to the
    // handle.
    HANDLE none = reinterpret_cast<HANDLE>(1);
    EXPECT_NE(SimConnect_Open(&none, "Velmora", nullptr, 0, nullptr, 0), SIMCONNECT_S_OK);
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(SimConnect_CallDispatch(nullptr, nullptr, nullptr), SIMCONNECT_S_OK);
}

TEST_F(SimConnectSession, OpenMessageCarriesTheEditionsVersion) {
    startStandin(kScenario);
    Pump pump(open());
    ASSERT_TRUE(pump.untilKind(SIMCONNECT_RECV_ID_OPEN));
    // front() also checks the order: the open message has to be the first thing delivered. The 12
    // goes with the edition named in kScenario.
    EXPECT_EQ(pump.received().front().as<SIMCONNECT_RECV_OPEN>().dwApplicationVersionMajor, 12u);
    EXPECT_EQ(pump.last(), SIMCONNECT_S_OK);
    // openWhenAnswered is handed nothing but h, so this name is the one that helper passes to the
    // open call.
    EXPECT_EQ(sim->session(0).clientName, "Velmora");
}

TEST_F(SimConnectSession, TaggedChangedRequestDeliversOnlyChangedItems) {
    startStandin(kScenario);
    Pump pump(open());
    // Definition 5, request 42 and datum ids 7 and 8 all differ, so an id that ends up in the
    // wrong field fails a check below.
    SimConnect_AddToDataDefinition(h, 5, "AUTOPILOT AIRSPEED HOLD VAR:1", "knot",
                                   SIMCONNECT_DATATYPE_FLOAT32, 0, 7);
    SimConnect_AddToDataDefinition(h, 5, "ATC MODEL", nullptr, SIMCONNECT_DATATYPE_STRING256, 0, 8);
    SimConnect_RequestDataOnSimObject(
        h, 42, 5, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_SIM_FRAME,
        SIMCONNECT_DATA_REQUEST_FLAG_TAGGED | SIMCONNECT_DATA_REQUEST_FLAG_CHANGED);
    // The parser is told which datum ids hold strings, because a 256-byte string and a 4-byte
    // float take up different amounts of the message. Datum 8 is the string here.
    auto isString = [](DWORD id) { return id == 8; };
    // Rebuilt from everything the pump has received so far, so its size is a running total and
    // index 1 is the second data message of the session.
    auto dataMessages = [&] {
        std::vector<Received> v;
        for (const auto& r : pump.received())
            if (r.id == SIMCONNECT_RECV_ID_SIMOBJECT_DATA) v.push_back(r);
        return v;
    };
    ASSERT_TRUE(pump.until([&] { return !dataMessages().empty(); }));
    auto first = dataMessages().front();
    EXPECT_EQ(first.as<SIMCONNECT_RECV_SIMOBJECT_DATA>().dwRequestID, 42u);
    auto items = standin::taggedItems(first, isString);
    // The first delivery carries both items, since the client has no earlier values to compare
    // with.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].datumId, 7u);
    EXPECT_FLOAT_EQ(items[0].value, 250.0f);
    EXPECT_EQ(items[1].text, "A20N");

    // Nothing changes: nothing more arrives over several frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Picks up whatever arrived during the sleep, which spans about ten frames. Without this call
    // the count below would only look at the old list and pass regardless.
    pump.once();
    EXPECT_EQ(dataMessages().size(), 1u);

    sim->setVariable("AUTOPILOT AIRSPEED HOLD VAR:1", 251.0);
    ASSERT_TRUE(pump.until([&] { return dataMessages().size() == 2; }));
    items = standin::taggedItems(dataMessages()[1], isString);
    // Only datum 7 is present; the model string did not change and is left out.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].datumId, 7u);
    EXPECT_FLOAT_EQ(items[0].value, 251.0f);
}

TEST_F(SimConnectSession, ReadRequestGetsTheAreaBackWithItsRequestId) {
    startStandin(kScenario);
    Pump pump(open());
    SimConnect_MapClientDataNameToID(h, "Velmora_FENIX_ALT_RETURN", 51);
    // Eight bytes, the size of the double that is copied out at the end; the area is created with
    // the same size.
    SimConnect_AddToClientDataDefinition(h, 50, SIMCONNECT_CLIENTDATAOFFSET_AUTO, 8);
    SimConnect_CreateClientData(h, 51, 8, SIMCONNECT_CREATE_CLIENT_DATA_FLAG_DEFAULT);
    SimConnect_RequestClientData(h, 51, 151, 50, SIMCONNECT_CLIENT_DATA_PERIOD_ON_SET);
    SimConnect_MapClientEventToSimEvent(h, 349, "Velmora-lvar_access.FENIX_ALT_RETURN");
    SimConnect_TransmitClientEvent(h, 0, 349, 77, SIMCONNECT_GROUP_PRIORITY_HIGHEST,
                                   SIMCONNECT_EVENT_FLAG_GROUPID_IS_PRIORITY);
    ASSERT_TRUE(pump.untilKind(SIMCONNECT_RECV_ID_CLIENT_DATA));
    Received m;
    for (const auto& r : pump.received())
        if (r.id == SIMCONNECT_RECV_ID_CLIENT_DATA) m = r;
    EXPECT_EQ(m.as<SIMCONNECT_RECV_CLIENT_DATA>().dwRequestID, 151u);
    double value = 0;
    // Copied rather than read through a cast pointer, as the payload need not be aligned for a
    // double.
    std::memcpy(&value, m.bytes.data() + SIMCONNECT_DATA_OFFSET, sizeof value);
    EXPECT_EQ(value, 1500.0);
}

TEST_F(SimConnectSession, ClientEventReachesTheRecordWithItsDataWord) {
    startStandin(kScenario);
    Pump pump(open());
    SimConnect_MapClientEventToSimEvent(h, 203, "AP_SPD_VAR_INC");
    // As an unsigned 32-bit word, -5 becomes 4294967296 - 5 = 4294967291. The record shows the
    // word both ways, followed by the group 1 and the flag 16.
    SimConnect_TransmitClientEvent(h, 0, 203, static_cast<DWORD>(-5), 1,
                                   SIMCONNECT_EVENT_FLAG_GROUPID_IS_PRIORITY);
    ASSERT_TRUE(pump.until([&] { return hasRecord("\tevent\tAP_SPD_VAR_INC\t"); }));
    EXPECT_TRUE(hasRecord("\tevent\tAP_SPD_VAR_INC\t4294967291\t-5\t1\t16"));
}

TEST_F(SimConnectSession, VariableWriteChangesWhatTheNextRequestDelivers) {
    startStandin(kScenario);
    Pump pump(open());
    SimConnect_AddToDataDefinition(h, 57, "AUTOPILOT ALTITUDE LOCK VAR:3", "feet",
                                   SIMCONNECT_DATATYPE_FLOAT32, 0, 57);
    float alt = 12000.0f;
    // The definition holds a single FLOAT32, so the block written is exactly that float. The
    // request follows on the same connection and must therefore see 12000, not the scenario's
    // 5000.
    SimConnect_SetDataOnSimObject(h, 57, SIMCONNECT_OBJECT_ID_USER, 0, 0, sizeof alt, &alt);
    SimConnect_RequestDataOnSimObject(h, 57, 57, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_ONCE,
                                      SIMCONNECT_DATA_REQUEST_FLAG_TAGGED);
    ASSERT_TRUE(pump.untilKind(SIMCONNECT_RECV_ID_SIMOBJECT_DATA));
    Received m;
    for (const auto& r : pump.received())
        if (r.id == SIMCONNECT_RECV_ID_SIMOBJECT_DATA) m = r;
    // Nothing in this definition is a string, so every datum is read as a number.
    auto items = standin::taggedItems(m, [](DWORD) { return false; });
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].value, 12000.0f);
    EXPECT_TRUE(hasRecord("\twrite\tAUTOPILOT ALTITUDE LOCK VAR:3\t12000"));
}

TEST_F(SimConnectSession, QuitFromTheSimulatorArrivesBeforeTheConnectionEnds) {
    startStandin(kScenario);
    Pump pump(open());
    ASSERT_TRUE(pump.untilKind(SIMCONNECT_RECV_ID_OPEN));
    sim->quit();
    ASSERT_TRUE(pump.untilKind(SIMCONNECT_RECV_ID_QUIT));
    // The failure may only show up after the quit message has been delivered, so the test waits
    // for the two in that order.
    ASSERT_TRUE(pump.until([&] { return pump.last() != SIMCONNECT_S_OK; }, 2000));
    // Stays failed, and calls on the dead handle fail without blocking.
    EXPECT_NE(pump.once(), SIMCONNECT_S_OK);
    // h is still a live object at this point even though its connection has ended; TearDown closes
    // it later.
    EXPECT_NE(SimConnect_TransmitClientEvent(h, 0, 203, 0, 1, 0), SIMCONNECT_S_OK);
}

// ---- malformed input on either side ----

int rawConnect(std::uint16_t port) {
    // The caller owns the descriptor and closes it. A failed connect is recorded, but the
    // descriptor is returned all the same.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
}

// False means that the connection was still open after the whole timeout, so a negative answer
// always costs timeoutMs.
bool peerClosed(int fd, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        // Zero is an orderly close, and an error such as a reset counts as closed too. EAGAIN only
        // means nothing has arrived yet; data that does arrive is discarded.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// A client packet's header words followed by `body` words.
std::vector<std::uint32_t> packet(std::uint32_t type, std::vector<std::uint32_t> body,
                                  std::uint32_t version = sky::simwire::kProtocolVersion) {
    // The size word counts the 16 header bytes as well: a body of five words gives 16 + 4 * 5 =
    // 36.
    std::vector<std::uint32_t> words = {static_cast<std::uint32_t>(16 + 4 * body.size()), version,
                                        type, 7};
    words.insert(words.end(), body.begin(), body.end());
    return words;
}

std::vector<std::uint32_t> openPacket(std::uint32_t version) {
    sky::simwire::OpenCall call{};
    sky::simwire::putName(call.name, "raw");
    // The body is counted in whole words, so OpenCall has to be a multiple of four bytes long or
    // the copy would overrun the vector.
    std::vector<std::uint32_t> body(sizeof call / 4);
    std::memcpy(body.data(), &call, sizeof call);
    return packet(0xf0000001u, body, version);
}

TEST_F(SimConnectSession, StandinRefusesBadPacketsAndKeepsServing) {
    startStandin(kScenario);
    struct Case {
        const char* what;
        std::vector<std::uint32_t> words;
        bool closes;
    };
    // The two size cases are written out word by word because packet() computes a matching size. A
    // wrong size hides where the next packet starts, whereas a well-framed packet with bad content
    // can be skipped.
    const std::vector<Case> cases = {
        {"size below the header", {12, 5, 0xf0000001u}, true},
        {"size above the maximum", {sky::simwire::kMaxFrame + 1, 5, 0xf0000001u, 0}, true},
        {"unknown call kind", packet(0xf0000999u, {}), false},
        {"type without the call mark", packet(0x05, {0, 0, 0, 0, 0}), false},
        {"call before open", packet(0xf0000005u, {0, 0, 0, 0, 0}), false},
        {"open of the wrong size", packet(0xf0000001u, {0}), false},
        {"protocol version newer than the edition's", openPacket(7), true},
    };
    // Every case has its own connection, so what one packet does to its session cannot affect the
    // next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int fd = rawConnect(endpoint.port());
        ::send(fd, c.words.data(), c.words.size() * 4, MSG_NOSIGNAL);
        // A case that should close gets up to 2000 ms and returns early; one that should stay open
        // is watched for the full 100 ms.
        EXPECT_EQ(peerClosed(fd, c.closes ? 2000 : 100), c.closes);
        ::close(fd);
    }
    // A truncated packet followed by a close is simply dropped.
    int fd = rawConnect(endpoint.port());
    // Announces 300 bytes but sends 12.
    const std::vector<std::uint32_t> cut = {300, 5, 0xf0000001u};
    ::send(fd, cut.data(), cut.size() * 4, MSG_NOSIGNAL);
    ::close(fd);
    // The stand-in still serves a proper client.
    Pump pump(open());
    EXPECT_TRUE(pump.untilKind(SIMCONNECT_RECV_ID_OPEN));
    // 2457 is 0x999, the call kind without its 0xf0000000 mark, and 16 is the size of a packet
    // with an empty body.
    EXPECT_TRUE(hasRecord("\trefused\t2457\t16\tunknown call"));
    EXPECT_TRUE(hasRecord("\trefused\topen\t7\tprotocol version"));
}

// A fake simulator that sends what a test gives it.
class FakeSimulator {
  public:
    explicit FakeSimulator(std::uint16_t port) {
        listenFd = sky::simwire::listenLoopback(port, true);
        EXPECT_GE(listenFd, 0);
    }
    // fd is still -1 if no client was accepted, whereas the listener is closed in either case.
    ~FakeSimulator() {
        if (fd >= 0) ::close(fd);
        ::close(listenFd);
    }
    void accept() {
        // Retries a failed accept with 1 ms pauses, about two seconds in all. Once a client is
        // connected the loop does nothing, so one instance serves a single connection.
        for (int i = 0; i < 2000 && fd < 0; ++i) {
            fd = ::accept(listenFd, nullptr, nullptr);
            if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GE(fd, 0);
    }
    void send(const std::vector<std::uint8_t>& bytes) {
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    int listenFd = -1;
    int fd = -1;
};

// size is what the header claims and actual is how many bytes are built, so the two can be made to
// disagree. The copy is clipped for a frame shorter than the header, and the rest stays zero.
std::vector<std::uint8_t> recvFrame(DWORD size, DWORD id, std::size_t actual) {
    std::vector<std::uint8_t> f(actual, 0);
    SIMCONNECT_RECV h{size, 1, id};
    std::memcpy(f.data(), &h, std::min(actual, sizeof h));
    return f;
}

TEST_F(SimConnectSession, ClientRefusesMalformedMessagesWithoutCrashing) {
    FakeSimulator fake(endpoint.port());
    // Until the simulator has answered the open call, no session is open.
    EXPECT_EQ(SimConnect_Open(&h, "Velmora", nullptr, 0, nullptr, 0), E_PENDING);
    EXPECT_EQ(h, nullptr);
    fake.accept();
    // Sent before open(), which waits for the answer on this same thread; the fake has no thread
    // of its own to reply with later.
    fake.send(standin::openMessage());
    Pump pump(open());
    // Unknown kind: delivered (callers ignore it). An open message too short for its
    // kind: refused. An event of the right size: delivered.
    fake.send(recvFrame(16, 99, 16));
    fake.send(recvFrame(20, SIMCONNECT_RECV_ID_OPEN, 20));
    fake.send(recvFrame(sizeof(SIMCONNECT_RECV_EVENT), SIMCONNECT_RECV_ID_EVENT,
                        sizeof(SIMCONNECT_RECV_EVENT)));
    ASSERT_TRUE(pump.untilKind(SIMCONNECT_RECV_ID_EVENT));
    // The stream keeps its order, so once the event is here the earlier frames have been dealt
    // with. Three messages remain: the real open, kind 99 and the event. The 20-byte open was
    // dropped without ending the session.
    ASSERT_EQ(pump.received().size(), 3u);
    EXPECT_EQ(pump.received()[0].id, SIMCONNECT_RECV_ID_OPEN);
    EXPECT_EQ(pump.received()[1].id, 99u);
    EXPECT_EQ(pump.last(), SIMCONNECT_S_OK);
    // An oversized message breaks the stream: the connection counts as gone, and says why.
    fake.send(recvFrame(sky::simwire::kMaxFrame + 8, SIMCONNECT_RECV_ID_EVENT, 12));
    EXPECT_TRUE(pump.until([&] { return pump.last() != SIMCONNECT_S_OK; }, 2000));
    // 65536 + 8 = 65544. Only the 12 header bytes were sent, so the claimed size alone is enough
    // for the refusal.
    EXPECT_EQ(sky::simConnectStatus(),
              "SimConnect: session dropped: the simulator sent a message of 65544 bytes, above "
              "the limit of 65536");
}

// The open message may come in pieces, and with the next messages in the same read: the session
// opens once it is whole, and the first dispatch delivers it and everything that followed.
TEST_F(SimConnectSession, WhatCameWithTheOpenMessageIsDeliveredAfterIt) {
    FakeSimulator fake(endpoint.port());
    EXPECT_EQ(SimConnect_Open(&h, "Velmora", nullptr, 0, nullptr, 0), E_PENDING);
    fake.accept();
    const std::vector<std::uint8_t> openMessage = standin::openMessage(11);
    // The cut needs an open message of more than 100 bytes. The client has to keep this first part
    // across the pending open call below, or the remainder would not form a message.
    fake.send({openMessage.begin(), openMessage.begin() + 100});
    EXPECT_EQ(SimConnect_Open(&h, "Velmora", nullptr, 0, nullptr, 0), E_PENDING);
    std::vector<std::uint8_t> rest(openMessage.begin() + 100, openMessage.end());
    const auto event = recvFrame(sizeof(SIMCONNECT_RECV_EVENT), SIMCONNECT_RECV_ID_EVENT,
                                 sizeof(SIMCONNECT_RECV_EVENT));
    rest.insert(rest.end(), event.begin(), event.end());
    fake.send(rest);
    Pump pump(open());
    ASSERT_TRUE(pump.untilKind(SIMCONNECT_RECV_ID_EVENT));
    // Exactly two: the bytes read along with the end of the open message are neither lost nor
    // delivered twice.
    ASSERT_EQ(pump.received().size(), 2u);
    EXPECT_EQ(pump.received()[0].as<SIMCONNECT_RECV_OPEN>().dwApplicationVersionMajor, 11u);
}

TEST(FrameDecoder, SplitsAStreamFedInPiecesOfAnySize) {
    std::vector<std::uint8_t> stream;
    std::vector<std::vector<std::uint8_t>> frames;
    // From a bare 12-byte header up to 300 bytes, 364 in total, with the first size repeated at
    // the end.
    for (std::uint32_t n : {12u, 40u, 300u, 12u}) {
        auto f = recvFrame(n, n, n);
        // Fills the payload with its own offsets, wrapping at 256, so a shifted or swapped byte
        // makes the comparison fail.
        for (std::size_t i = sizeof(SIMCONNECT_RECV); i < n; ++i)
            f[i] = static_cast<std::uint8_t>(i);
        frames.push_back(f);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    // A piece of 1 splits even the size word, while 1000 exceeds the 364 bytes and feeds all four
    // frames at once.
    for (std::size_t piece : {1u, 3u, 7u, 64u, 1000u}) {
        sky::simwire::FrameDecoder d(sky::simwire::kMinRecvFrame);
        std::vector<std::vector<std::uint8_t>> out;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            // The last piece is clipped: with 64 there are five full pieces and one of 44. A
            // single feed can complete several frames, so next() is called until it returns
            // nothing.
            d.feed(stream.data() + at, std::min(piece, stream.size() - at));
            while (auto f = d.next()) out.push_back(*f);
        }
        EXPECT_EQ(out, frames) << "piece " << piece;
        EXPECT_FALSE(d.broken());
    }
}

// Random bytes never crash the decoder, every frame it hands out has the size its
// header claims within the bounds, and once broken it stays broken.
TEST(FrameDecoder, RandomInputIsHandledSafely) {
    // A fixed seed gives the same sequence on every run, so a failing round can be repeated.
    std::mt19937 rng(12345);
    for (int round = 0; round < 2000; ++round) {
        sky::simwire::FrameDecoder d(sky::simwire::kMinRecvFrame);
        const int chunks = 1 + static_cast<int>(rng() % 8);
        for (int c = 0; c < chunks; ++c) {
            // Between 0 and 199 bytes, so an empty feed is covered as well.
            std::vector<std::uint8_t> bytes(rng() % 200);
            for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
            // Often give a plausible size word so frames do complete.
            if (bytes.size() >= 4 && rng() % 2) {
                // Gives 12 to 75. The decoder reads it as a size only if the previous chunk ended
                // on a frame boundary; otherwise it is just more payload.
                std::uint32_t size = 12 + rng() % 64;
                std::memcpy(bytes.data(), &size, 4);
            }
            // Taken before the feed, so the check after it shows whether new input can revive a
            // broken decoder.
            const bool wasBroken = d.broken();
            d.feed(bytes.data(), bytes.size());
            while (auto f = d.next()) {
                std::uint32_t size;
                std::memcpy(&size, f->data(), 4);
                ASSERT_EQ(size, f->size());
                ASSERT_GE(size, sky::simwire::kMinRecvFrame);
                ASSERT_LE(size, sky::simwire::kMaxFrame);
            }
            if (wasBroken) {
                ASSERT_TRUE(d.broken());
            }
        }
    }
}

} // namespace
