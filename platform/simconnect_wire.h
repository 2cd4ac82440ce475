// The SimConnect network protocol as the simulator serves it to remote clients over TCP:
// the client's packets (a 16-byte header, then the call's record) and the framing of the
// simulator's messages (SIMCONNECT_RECV records, each starting with its own size).  Shared by
// the client layer (platform/simconnect.cpp) and the simulator stand-in, with the TCP helpers
// both use.  Pure data and functions; safe from any thread.
//
// Every word is little-endian.  Names travel in fixed 256-byte fields, cut to fit with their
// terminating zero; a field without one is refused by the reader.
#pragma once

#include "platform/simconnect.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sky::simwire {

// The protocol version this client speaks: the 2020 edition's, which the 2024 edition also
// accepts (the 2024 edition's own version, 6, is refused by the 2020 edition).
inline constexpr std::uint32_t kProtocolVersion = 5;
// What the Open call tells the simulator about the client library, for that version.
inline constexpr char kOpenAlias[3] = {'H', 'K', '\0'};
inline constexpr std::uint32_t kOpenVersionMajor = 11;
inline constexpr std::uint32_t kOpenVersionMinor = 0;
inline constexpr std::uint32_t kOpenBuildMajor = 62651;
inline constexpr std::uint32_t kOpenBuildMinor = 3;

// Messages from the simulator above this size are refused: the stream cannot be trusted any
// further and the session ends.  The largest the bridge asks for is a few kilobytes.
inline constexpr std::uint32_t kMaxFrame = 64 * 1024;
inline constexpr std::size_t kNameLen = 256;

// The call's packet type is this bit pattern or'ed with its number.
inline constexpr std::uint32_t kCallTypeMark = 0xf0000000u;

enum class Call : std::uint32_t {
    Open = 0x01,
    MapClientEventToSimEvent = 0x04,
    TransmitClientEvent = 0x05,
    AddClientEventToNotificationGroup = 0x07,
    SetNotificationGroupPriority = 0x09,
    AddToDataDefinition = 0x0c,
    RequestDataOnSimObject = 0x0e,
    SetDataOnSimObject = 0x10,
    SubscribeToSystemEvent = 0x17,
    MapClientDataNameToID = 0x37,
    CreateClientData = 0x38,
    AddToClientDataDefinition = 0x39,
    RequestClientData = 0x3b,
};

// The header of every client packet; `size` counts the whole packet, `sendId` numbers the
// client's packets (the simulator names it in an exception about that packet).
struct PacketHeader {
    std::uint32_t size;
    std::uint32_t version;
    std::uint32_t type; // kCallTypeMark | call number
    std::uint32_t sendId;
};
static_assert(sizeof(PacketHeader) == 16);

struct OpenCall {
    char name[kNameLen];
    DWORD reserved;
    char zero;
    char alias[3];
    DWORD versionMajor;
    DWORD versionMinor;
    DWORD buildMajor;
    DWORD buildMinor;
};
struct MapClientEventCall {
    DWORD eventId;
    char name[kNameLen];
};
struct TransmitClientEventCall {
    DWORD objectId;
    DWORD eventId;
    DWORD data;
    DWORD groupId;
    DWORD flags;
};
struct AddClientEventToGroupCall {
    DWORD groupId;
    DWORD eventId;
    DWORD maskable;
};
struct GroupPriorityCall {
    DWORD groupId;
    DWORD priority;
};
struct AddToDataDefinitionCall {
    DWORD defineId;
    char datumName[kNameLen];
    char unitsName[kNameLen];
    DWORD datumType;
    float epsilon;
    DWORD datumId;
};
struct RequestDataCall {
    DWORD requestId;
    DWORD defineId;
    DWORD objectId;
    DWORD period;
    DWORD flags;
    DWORD origin;
    DWORD interval;
    DWORD limit;
};
// Followed by the data bytes: arrayCount elements of unitSize bytes.
struct SetDataCall {
    DWORD defineId;
    DWORD objectId;
    DWORD flags;
    DWORD arrayCount;
    DWORD unitSize;
};
struct SubscribeCall {
    DWORD eventId;
    char name[kNameLen];
};
struct MapClientDataNameCall {
    char name[kNameLen];
    DWORD clientDataId;
};
struct CreateClientDataCall {
    DWORD clientDataId;
    DWORD size;
    DWORD flags;
};
struct AddToClientDataDefinitionCall {
    DWORD defineId;
    DWORD offset;
    DWORD sizeOrType;
    float epsilon;
    DWORD datumId;
};
struct RequestClientDataCall {
    DWORD clientDataId;
    DWORD requestId;
    DWORD defineId;
    DWORD period;
    DWORD flags;
    DWORD origin;
    DWORD interval;
    DWORD limit;
};

// The record size a call of `kind` must have (SetDataOnSimObject: its minimum, the data
// follow), or nothing for a call this protocol layer does not know.
std::optional<std::size_t> callRecordSize(Call kind);
bool callHasVariableTail(Call kind);
// The call a packet type names, or nothing when the type lacks the call mark.
std::optional<Call> callOfType(std::uint32_t type);

// Builds one client packet into `packet`, whose storage is reused.
void encodeCallInto(std::vector<std::uint8_t>& packet, Call kind, std::uint32_t sendId,
                    const void* record, std::size_t recordSize, const void* tail = nullptr,
                    std::size_t tailSize = 0);
std::vector<std::uint8_t> encodeCall(Call kind, std::uint32_t sendId, const void* record,
                                     std::size_t recordSize, const void* tail = nullptr,
                                     std::size_t tailSize = 0);

// Copies `text` (may be null: empty) into a fixed field, cut to fit with its zero.
void putName(char (&field)[kNameLen], const char* text);
// The field's text, or nothing when it has no terminating zero.
std::optional<std::string> getName(const char (&field)[kNameLen]);

// Splits a byte stream into frames that begin with their own total size as a 32-bit word.
// feed() appends bytes; next() hands out the next complete frame.  A size word below
// `minFrame` or above kMaxFrame puts the decoder into the broken state for good (the stream
// cannot be resynchronised); brokenSize() then tells the size that broke it.
class FrameDecoder {
  public:
    explicit FrameDecoder(std::uint32_t minFrame) : minFrame_(minFrame) {}
    void feed(const std::uint8_t* data, std::size_t size);
    // Next complete frame; nothing when none is complete or the stream is broken.
    std::optional<std::vector<std::uint8_t>> next();
    // The same into `frame`, whose storage is reused; false (frame untouched) when there is none.
    bool next(std::vector<std::uint8_t>& frame);
    bool broken() const { return broken_; }
    std::uint32_t brokenSize() const { return brokenSize_; }
    std::size_t pending() const { return buffer_.size() - start_; }

  private:
    std::uint32_t minFrame_;
    std::vector<std::uint8_t> buffer_;
    std::size_t start_ = 0;
    bool broken_ = false;
    std::uint32_t brokenSize_ = 0;
};

// Minimum sizes: the client's packets carry a PacketHeader, the simulator's a SIMCONNECT_RECV.
inline constexpr std::uint32_t kMinCallFrame = sizeof(PacketHeader);
inline constexpr std::uint32_t kMinRecvFrame = sizeof(SIMCONNECT_RECV);

// The smallest size a message of kind `id` must have to be read safely; kinds we do not know
// need only the header.
std::uint32_t minRecvSize(DWORD id);

// ---- TCP -----------------------------------------------------------------------------

// A TCP socket bound to the loopback address only (127.0.0.1), non-blocking and close-on-exec,
// at `port` (0: any free port); -1 with errno set.  `shared` lets sockets of this user bound to
// the same port with the same flag coexist (a port held for a test by a socket that never
// listens, taken over by each simulator the test starts).
int bindLoopback(std::uint16_t port, bool shared = false);
// The same, listening.
int listenLoopback(std::uint16_t port, bool shared = false);
// The port a bound socket has, 0 when it cannot be told.
std::uint16_t boundPort(int fd);

} // namespace sky::simwire
