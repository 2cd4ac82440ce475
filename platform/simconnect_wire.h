// Our own wire format between the SimConnect client layer and the simulator
// stand-in, over a local stream socket.  Both directions carry frames that begin
// with their own total size as a 32-bit little-endian word:
//   client -> simulator: CallHeader (size, call kind) followed by the call's record;
//   simulator -> client: a SIMCONNECT_RECV message (its dwSize is the frame size).
// A frame shorter than its header or longer than kMaxFrame breaks the stream and
// ends the connection; a well-sized frame of an unknown kind or the wrong length
// for its kind is refused on its own.  Pure data and functions; safe from any thread.
#pragma once

#include <sys/types.h>

#include "platform/simconnect.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sky::simwire {

// Where the simulator listens when SKYBRIDGE_SIMCONNECT is unset:
// $XDG_RUNTIME_DIR/skybridge-simconnect.sock, else /tmp/skybridge-simconnect-<uid>.sock.
std::string defaultSimConnectAddress();
// SKYBRIDGE_SIMCONNECT when set and not empty, else the default.
std::string simConnectAddress();

// A connected local stream socket (close-on-exec), or -1 with errno set.  A peer
// run by another user (not root) is refused with EACCES.
int connectLocal(const std::string& address);

// Whether a simulator run by `peer` may be talked to by a client run by `self`: the
// same user, or the system.  The socket may sit in a shared folder such as /tmp.
bool peerTrusted(uid_t peer, uid_t self);
// A listening local stream socket, or -1 with errno set.  A stale socket left at
// the address by an earlier run is removed first; any other file there is kept
// and makes the call fail.
int listenLocal(const std::string& address);

inline constexpr std::uint32_t kMaxFrame = 64 * 1024;
inline constexpr std::size_t kNameLen = 256;

enum class Call : std::uint32_t {
    Open = 1,
    SubscribeToSystemEvent,
    AddToDataDefinition,
    SetNotificationGroupPriority,
    RequestDataOnSimObject,
    MapClientDataNameToID,
    AddToClientDataDefinition,
    CreateClientData,
    RequestClientData,
    MapClientEventToSimEvent,
    AddClientEventToNotificationGroup,
    TransmitClientEvent,
    SetDataOnSimObject,
};

struct CallHeader {
    std::uint32_t size;
    Call kind;
};

// Names travel in fixed fields; a field without a terminating zero is refused.
struct OpenCall {
    char name[kNameLen];
};
struct SubscribeCall {
    DWORD eventId;
    char name[kNameLen];
};
struct AddToDataDefinitionCall {
    DWORD defineId;
    DWORD datumType;
    float epsilon;
    DWORD datumId;
    char datumName[kNameLen];
    char unitsName[kNameLen];
};
struct GroupPriorityCall {
    DWORD groupId;
    DWORD priority;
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
struct MapClientDataNameCall {
    DWORD clientDataId;
    char name[kNameLen];
};
struct AddToClientDataDefinitionCall {
    DWORD defineId;
    DWORD offset;
    DWORD sizeOrType;
    float epsilon;
    DWORD datumId;
};
struct CreateClientDataCall {
    DWORD clientDataId;
    DWORD size;
    DWORD flags;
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
struct MapClientEventCall {
    DWORD eventId;
    char name[kNameLen];
};
struct AddClientEventToGroupCall {
    DWORD groupId;
    DWORD eventId;
    DWORD maskable;
};
struct TransmitClientEventCall {
    DWORD objectId;
    DWORD eventId;
    DWORD data;
    DWORD groupId;
    DWORD flags;
};
// Followed by the data bytes (arrayCount x unitSize, or the definition's size when 0).
struct SetDataCall {
    DWORD defineId;
    DWORD objectId;
    DWORD flags;
    DWORD arrayCount;
    DWORD unitSize;
};

// The record size a call of `kind` must have (SetDataOnSimObject: its minimum),
// or nothing for an unknown kind.
std::optional<std::size_t> callRecordSize(Call kind);
bool callHasVariableTail(Call kind);

// Builds one client -> simulator frame.
std::vector<std::uint8_t> encodeCall(Call kind, const void* record, std::size_t recordSize,
                                     const void* tail = nullptr, std::size_t tailSize = 0);
// The same into `frame`, whose storage is reused.
void encodeCallInto(std::vector<std::uint8_t>& frame, Call kind, const void* record,
                    std::size_t recordSize, const void* tail = nullptr, std::size_t tailSize = 0);

// Copies `text` (may be null: empty) into a fixed field, cut to fit with its zero.
void putName(char (&field)[kNameLen], const char* text);
// The field's text, or nothing when it has no terminating zero.
std::optional<std::string> getName(const char (&field)[kNameLen]);

// Splits a byte stream into frames.  feed() appends bytes; next() hands out the
// next complete frame.  A size word below `minFrame` or above kMaxFrame puts the
// decoder into the broken state for good (the stream cannot be resynchronised).
class FrameDecoder {
  public:
    explicit FrameDecoder(std::uint32_t minFrame) : minFrame_(minFrame) {}
    void feed(const std::uint8_t* data, std::size_t size);
    // Next complete frame; nothing when none is complete or the stream is broken.
    std::optional<std::vector<std::uint8_t>> next();
    // The same into `frame`, whose storage is reused; false (frame untouched) when there is none.
    bool next(std::vector<std::uint8_t>& frame);
    bool broken() const { return broken_; }
    std::size_t pending() const { return buffer_.size() - start_; }

  private:
    std::uint32_t minFrame_;
    std::vector<std::uint8_t> buffer_;
    std::size_t start_ = 0;
    bool broken_ = false;
};

// Minimum sizes: the client's frames carry a CallHeader, the simulator's a SIMCONNECT_RECV.
inline constexpr std::uint32_t kMinCallFrame = sizeof(CallHeader);
inline constexpr std::uint32_t kMinRecvFrame = sizeof(SIMCONNECT_RECV);

// The smallest size a message of kind `id` must have to be read safely; kinds we
// do not know need only the header.
std::uint32_t minRecvSize(DWORD id);

} // namespace sky::simwire
