// The SimConnect network protocol's framing over any bytes in any cut: the first byte picks
// the side (the client's decoder of simulator messages, or the simulator's decoder of client
// packets), then each step takes one control byte (the length of the next piece).  Every frame
// handed out must have the size its first word claims, within the bounds; a broken stream must
// stay broken and tell the size that broke it; a packet's type must map to a call or to none;
// names in call records must read safely.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/simconnect_wire.h"

namespace {

using namespace sky::simwire;

void check(bool ok) {
    if (!ok) std::abort();
}

void checkCall(const std::vector<std::uint8_t>& frame) {
    PacketHeader header;
    std::memcpy(&header, frame.data(), sizeof header);
    check(header.size == frame.size());
    const auto kind = callOfType(header.type);
    if (!kind) {
        check((header.type & 0xff000000u) != kCallTypeMark);
        return;
    }
    const auto size = callRecordSize(*kind);
    if (!size || frame.size() - sizeof header < *size) return;
    // Every named record holds its name at a fixed place; reading it must stop inside the
    // field whatever the bytes.
    const std::uint8_t* record = frame.data() + sizeof header;
    if (*kind == Call::Open) {
        OpenCall call;
        std::memcpy(&call, record, sizeof call);
        if (auto name = getName(call.name)) check(name->size() < kNameLen);
    } else if (*kind == Call::MapClientDataNameToID) {
        MapClientDataNameCall call;
        std::memcpy(&call, record, sizeof call);
        if (auto name = getName(call.name)) check(name->size() < kNameLen);
    } else if (*kind == Call::AddToDataDefinition) {
        AddToDataDefinitionCall call;
        std::memcpy(&call, record, sizeof call);
        if (auto name = getName(call.datumName)) check(name->size() < kNameLen);
        if (auto unit = getName(call.unitsName)) check(unit->size() < kNameLen);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool clientSide = data[0] & 1;
    const std::uint32_t minFrame = clientSide ? kMinRecvFrame : kMinCallFrame;
    FrameDecoder decoder(minFrame);
    ++data;
    --size;
    while (size >= 1) {
        const std::size_t length = std::min<std::size_t>(data[0], size - 1);
        const bool wasBroken = decoder.broken();
        const std::uint32_t brokenBy = decoder.brokenSize();
        decoder.feed(data + 1, length);
        data += 1 + length;
        size -= 1 + length;
        while (auto frame = decoder.next()) {
            std::uint32_t claimed;
            std::memcpy(&claimed, frame->data(), sizeof claimed);
            check(claimed == frame->size());
            check(claimed >= minFrame && claimed <= kMaxFrame);
            if (clientSide) {
                SIMCONNECT_RECV header;
                std::memcpy(&header, frame->data(), sizeof header);
                (void)minRecvSize(header.dwID);
            } else {
                checkCall(*frame);
            }
        }
        if (wasBroken) check(decoder.broken() && decoder.brokenSize() == brokenBy);
        if (decoder.broken())
            check(decoder.brokenSize() < minFrame || decoder.brokenSize() > kMaxFrame);
        check(decoder.pending() <= 2 * static_cast<std::size_t>(kMaxFrame) + 256);
    }
    return 0;
}
