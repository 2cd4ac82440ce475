/*
 * Builds the packets a client sends, cuts a received byte stream back into frames and opens
 * loopback TCP sockets. For sending, putName() fills a record's text fields and encodeCallInto()
 * lays header, record and tail one behind the other. For receiving, feed() and next() of
 * FrameDecoder take turns, and the size look-ups tell how many bytes a kind of record needs before
 * its fields may be read.
 */
#include "platform/simconnect_wire.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sky::simwire {

// Records are copied to the wire byte for byte, so padding between fields would shift everything
// after it. OpenCall, for one, must come to 256 + 4 + 1 + 3 + 4 * 4 = 280 bytes.
static_assert(sizeof(OpenCall) == 280);
static_assert(sizeof(AddToDataDefinitionCall) == 528);
static_assert(sizeof(MapClientDataNameCall) == 260);
static_assert(sizeof(SIMCONNECT_RECV_OPEN) == 308);

namespace {

struct CallSize {
    Call kind;
    std::size_t size;
    bool variableTail;
};

// A new Call needs a row here, or callRecordSize() reports it as unknown. Where the tail is
// variable, the size is a minimum.
constexpr CallSize kCallSizes[] = {
    {Call::Open, sizeof(OpenCall), false},
    {Call::MapClientEventToSimEvent, sizeof(MapClientEventCall), false},
    {Call::TransmitClientEvent, sizeof(TransmitClientEventCall), false},
    {Call::AddClientEventToNotificationGroup, sizeof(AddClientEventToGroupCall), false},
    {Call::SetNotificationGroupPriority, sizeof(GroupPriorityCall), false},
    {Call::AddToDataDefinition, sizeof(AddToDataDefinitionCall), false},
    {Call::RequestDataOnSimObject, sizeof(RequestDataCall), false},
    {Call::SetDataOnSimObject, sizeof(SetDataCall), true},
    {Call::SubscribeToSystemEvent, sizeof(SubscribeCall), false},
    {Call::MapClientDataNameToID, sizeof(MapClientDataNameCall), false},
    {Call::CreateClientData, sizeof(CreateClientDataCall), false},
    {Call::AddToClientDataDefinition, sizeof(AddToClientDataDefinitionCall), false},
    {Call::RequestClientData, sizeof(RequestClientDataCall), false},
};

const CallSize* findCall(Call kind) {
    for (const auto& c : kCallSizes)
        if (c.kind == kind) return &c;
    return nullptr;
}

struct RecvSize {
    DWORD id;
    std::uint32_t size;
};

constexpr RecvSize kRecvSizes[] = {
    {SIMCONNECT_RECV_ID_EXCEPTION, sizeof(SIMCONNECT_RECV_EXCEPTION)},
    {SIMCONNECT_RECV_ID_OPEN, sizeof(SIMCONNECT_RECV_OPEN)},
    {SIMCONNECT_RECV_ID_QUIT, sizeof(SIMCONNECT_RECV)},
    {SIMCONNECT_RECV_ID_EVENT, sizeof(SIMCONNECT_RECV_EVENT)},
    {SIMCONNECT_RECV_ID_EVENT_FRAME, sizeof(SIMCONNECT_RECV_EVENT_FRAME)},
    // The data may be empty, so only the fixed fields must be there.
    {SIMCONNECT_RECV_ID_SIMOBJECT_DATA, SIMCONNECT_DATA_OFFSET},
    {SIMCONNECT_RECV_ID_SYSTEM_STATE, sizeof(SIMCONNECT_RECV_SYSTEM_STATE)},
    {SIMCONNECT_RECV_ID_CLIENT_DATA, SIMCONNECT_DATA_OFFSET},
};

} // namespace

std::optional<std::size_t> callRecordSize(Call kind) {
    if (const CallSize* c = findCall(kind)) return c->size;
    return std::nullopt;
}

bool callHasVariableTail(Call kind) {
    const CallSize* c = findCall(kind);
    return c != nullptr && c->variableTail;
}

std::optional<Call> callOfType(std::uint32_t type) {
    // The whole top byte must match: 0xf0000005 gives 5, TransmitClientEvent, while 0xf1000005 is
    // refused. A number without an enumerator still comes back as a Call, so ask callRecordSize()
    // whether it is known.
    if ((type & 0xff000000u) != kCallTypeMark) return std::nullopt;
    return static_cast<Call>(type & ~kCallTypeMark);
}

std::uint32_t minRecvSize(DWORD id) {
    for (const auto& r : kRecvSizes)
        if (r.id == id) return r.size;
    return sizeof(SIMCONNECT_RECV);
}

// The record and tail must not lie inside packet, because resizing may move its storage and the
// header overwrites its start. A TransmitClientEvent with its 20-byte record gives 16 + 20 = 36
// bytes.
void encodeCallInto(std::vector<std::uint8_t>& packet, Call kind, std::uint32_t sendId,
                    const void* record, std::size_t recordSize, const void* tail,
                    std::size_t tailSize) {
    const PacketHeader header{
        static_cast<std::uint32_t>(sizeof(PacketHeader) + recordSize + tailSize), kProtocolVersion,
        kCallTypeMark | static_cast<std::uint32_t>(kind), sendId};
    packet.resize(header.size);
    std::memcpy(packet.data(), &header, sizeof header);
    if (recordSize > 0) std::memcpy(packet.data() + sizeof header, record, recordSize);
    if (tailSize > 0) std::memcpy(packet.data() + sizeof header + recordSize, tail, tailSize);
}

std::vector<std::uint8_t> encodeCall(Call kind, std::uint32_t sendId, const void* record,
                                     std::size_t recordSize, const void* tail,
                                     std::size_t tailSize) {
    std::vector<std::uint8_t> packet;
    encodeCallInto(packet, kind, sendId, record, recordSize, tail, tailSize);
    return packet;
}

void putName(char (&field)[kNameLen], const char* text) {
    // Clearing the whole field keeps leftover memory off the wire and supplies the terminating
    // zero, as at most 255 characters are copied over it.
    std::memset(field, 0, kNameLen);
    if (text == nullptr) return;
    std::size_t n = ::strnlen(text, kNameLen - 1);
    std::memcpy(field, text, n);
}

std::optional<std::string> getName(const char (&field)[kNameLen]) {
    std::size_t n = ::strnlen(field, kNameLen);
    // strnlen() gives the full 256 when it meets no zero, so 255 characters are the longest text
    // accepted.
    if (n == kNameLen) return std::nullopt;
    return std::string(field, n);
}

// Bytes before start_ have been handed out, those from start_ on are pending, and start_ never
// passes the buffer's end.
void FrameDecoder::feed(const std::uint8_t* data, std::size_t size) {
    if (broken_ || size == 0) return;
    // Drop what has been handed out before growing, so the buffer stays small.
    if (start_ > 0 && start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > kMaxFrame) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

std::optional<std::vector<std::uint8_t>> FrameDecoder::next() {
    std::vector<std::uint8_t> frame;
    if (!next(frame)) return std::nullopt;
    return frame;
}

// Call this until it returns false, since one feed() can bring several frames. With 40 bytes
// pending and a first frame of 36, it hands out the 36 and then waits, as 4 bytes hold just the
// next size word.
bool FrameDecoder::next(std::vector<std::uint8_t>& frame) {
    if (broken_) return false;
    const std::size_t avail = buffer_.size() - start_;
    if (avail < sizeof(std::uint32_t)) return false;
    std::uint32_t size = 0;
    std::memcpy(&size, buffer_.data() + start_, sizeof size);
    // Checked before waiting for the rest of the frame, or a huge size would let the buffer grow
    // without a frame ever completing.
    if (size < minFrame_ || size > kMaxFrame) {
        broken_ = true;
        brokenSize_ = size;
        buffer_.clear();
        start_ = 0;
        return false;
    }
    if (avail < size) return false;
    auto first = buffer_.begin() + static_cast<std::ptrdiff_t>(start_);
    frame.assign(first, first + size);
    start_ += size;
    return true;
}

int bindLoopback(std::uint16_t port, bool shared) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    const int on = 1;
    // A simulator started again at once finds its port free despite the old connections'
    // closing handshakes.
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (shared) ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // close() may change errno, and the caller needs the one from bind().
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

int listenLoopback(std::uint16_t port, bool shared) {
    const int fd = bindLoopback(port, shared);
    // Covers two outcomes: bindLoopback() failed, with errno still telling why, or the socket is
    // now listening.
    if (fd < 0 || ::listen(fd, 16) == 0) return fd;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
}

std::uint16_t boundPort(int fd) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        addr.sin_family != AF_INET)
        return 0;
    return ntohs(addr.sin_port);
}

} // namespace sky::simwire
