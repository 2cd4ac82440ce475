// The dispatch routines' message readers over any bytes: a simulator-object data
// message (any request id, any item count, any size) walked item by item, and a
// client-data message read as an area value.  Every read must stay within the
// message, and string items must come out terminated within their field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bridge/sim/sim_messages.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exactly sized copy, so that the sanitizer sees any read past the end.
    std::vector<std::uint8_t> message(data, data + size);
    if (message.size() < sizeof(SIMCONNECT_RECV)) return 0;
    auto* recv = reinterpret_cast<SIMCONNECT_RECV*>(message.data());
    const auto cb = static_cast<DWORD>(message.size());
    for (DWORD id : {SIMCONNECT_RECV_ID_SIMOBJECT_DATA, SIMCONNECT_RECV_ID_CLIENT_DATA}) {
        recv->dwID = id;
        std::size_t items = 0;
        forEachTaggedItem(recv, cb, [&](const TaggedItem& item) {
            ++items;
            check(std::strlen(item.text) <= 256);
        });
        check(items * 8 <= message.size());
        if (auto area = clientDataArea(recv, cb)) check(area->id >= 1 && area->id <= 284);
        (void)toInt32Truncated(static_cast<double>(items) * 1e300);
    }
    return 0;
}
