#include "platform/simconnect_wire.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace sky::simwire {

std::string defaultSimConnectAddress() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0')
        return std::string(runtime) + "/skybridge-simconnect.sock";
    return "/tmp/skybridge-simconnect-" + std::to_string(::getuid()) + ".sock";
}

std::string simConnectAddress() {
    const char* env = std::getenv("SKYBRIDGE_SIMCONNECT");
    if (env != nullptr && *env != '\0') return env;
    return defaultSimConnectAddress();
}

namespace {

bool makeAddress(const std::string& address, sockaddr_un& out) {
    std::memset(&out, 0, sizeof out);
    out.sun_family = AF_UNIX;
    if (address.empty() || address.size() >= sizeof out.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(out.sun_path, address.data(), address.size());
    return true;
}

} // namespace

int connectLocal(const std::string& address) {
    sockaddr_un addr;
    if (!makeAddress(address, addr)) return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    ucred peer{};
    socklen_t len = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 ||
        !peerTrusted(peer.uid, ::getuid())) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

bool peerTrusted(uid_t peer, uid_t self) {
    return peer == self || peer == 0;
}

int listenLocal(const std::string& address) {
    sockaddr_un addr;
    if (!makeAddress(address, addr)) return -1;
    struct stat st;
    if (::lstat(address.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(address.c_str());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

namespace {

struct CallSize {
    Call kind;
    std::size_t size;
    bool variableTail;
};

constexpr CallSize kCallSizes[] = {
    {Call::Open, sizeof(OpenCall), false},
    {Call::SubscribeToSystemEvent, sizeof(SubscribeCall), false},
    {Call::AddToDataDefinition, sizeof(AddToDataDefinitionCall), false},
    {Call::SetNotificationGroupPriority, sizeof(GroupPriorityCall), false},
    {Call::RequestDataOnSimObject, sizeof(RequestDataCall), false},
    {Call::MapClientDataNameToID, sizeof(MapClientDataNameCall), false},
    {Call::AddToClientDataDefinition, sizeof(AddToClientDataDefinitionCall), false},
    {Call::CreateClientData, sizeof(CreateClientDataCall), false},
    {Call::RequestClientData, sizeof(RequestClientDataCall), false},
    {Call::MapClientEventToSimEvent, sizeof(MapClientEventCall), false},
    {Call::AddClientEventToNotificationGroup, sizeof(AddClientEventToGroupCall), false},
    {Call::TransmitClientEvent, sizeof(TransmitClientEventCall), false},
    {Call::SetDataOnSimObject, sizeof(SetDataCall), true},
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

std::uint32_t minRecvSize(DWORD id) {
    for (const auto& r : kRecvSizes)
        if (r.id == id) return r.size;
    return sizeof(SIMCONNECT_RECV);
}

std::vector<std::uint8_t> encodeCall(Call kind, const void* record, std::size_t recordSize,
                                     const void* tail, std::size_t tailSize) {
    std::vector<std::uint8_t> frame;
    encodeCallInto(frame, kind, record, recordSize, tail, tailSize);
    return frame;
}

void encodeCallInto(std::vector<std::uint8_t>& frame, Call kind, const void* record,
                    std::size_t recordSize, const void* tail, std::size_t tailSize) {
    CallHeader header{static_cast<std::uint32_t>(sizeof(CallHeader) + recordSize + tailSize), kind};
    frame.resize(header.size);
    std::memcpy(frame.data(), &header, sizeof header);
    if (recordSize > 0) std::memcpy(frame.data() + sizeof header, record, recordSize);
    if (tailSize > 0) std::memcpy(frame.data() + sizeof header + recordSize, tail, tailSize);
}

void putName(char (&field)[kNameLen], const char* text) {
    std::memset(field, 0, kNameLen);
    if (text == nullptr) return;
    std::size_t n = ::strnlen(text, kNameLen - 1);
    std::memcpy(field, text, n);
}

std::optional<std::string> getName(const char (&field)[kNameLen]) {
    std::size_t n = ::strnlen(field, kNameLen);
    if (n == kNameLen) return std::nullopt;
    return std::string(field, n);
}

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

bool FrameDecoder::next(std::vector<std::uint8_t>& frame) {
    if (broken_) return false;
    const std::size_t avail = buffer_.size() - start_;
    if (avail < sizeof(std::uint32_t)) return false;
    std::uint32_t size = 0;
    std::memcpy(&size, buffer_.data() + start_, sizeof size);
    if (size < minFrame_ || size > kMaxFrame) {
        broken_ = true;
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

} // namespace sky::simwire
