/*
 * Reads values out of raw simulator messages and converts them without undefined casts. Tagged
 * items are found by an index times a size that depends on the request's type, while an add-on
 * area is a single double at the data offset. Both readers compare the end of the value with
 * cbData before copying it.
 */
#include "bridge/sim/sim_messages.h"

#include "bridge/sim/catalogues.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace sky::dispatch {

namespace cat = sky::catalogue;

// A datum id of 4 bytes comes first in both kinds of item, followed by the text or the float.
constexpr std::size_t kStringItem = 4 + 256;
constexpr std::size_t kNumberItem = 4 + 4;

bool isStringRequest(DWORD requestId) {
    // The range is tested first, so simvar is only asked about catalogue ids; any other request is
    // treated as numeric.
    return requestId >= cat::kSimvarFirst && requestId <= cat::kSimvarLast &&
           cat::simvar(static_cast<int>(requestId)).type == SIMCONNECT_DATATYPE_STRING256;
}

bool taggedItemAt(const SIMCONNECT_RECV* pData, DWORD cbData, DWORD index, int& datumId,
                  float& value, char (&text)[257]) {
    const auto* data = reinterpret_cast<const SIMCONNECT_RECV_SIMOBJECT_DATA*>(pData);
    const bool isString = isStringRequest(data->dwRequestID);
    const std::size_t size = isString ? kStringItem : kNumberItem;
    // For numbers, item 2 starts 16 bytes past the data offset; for strings, 520 bytes past it.
    const std::size_t offset = SIMCONNECT_DATA_OFFSET + static_cast<std::size_t>(index) * size;
    // A count larger than the data sent would walk past the message: stop at its end.
    if (offset + size > cbData) return false;
    const auto* item = reinterpret_cast<const std::uint8_t*>(pData) + offset;
    std::uint32_t id;
    // Copied with memcpy because the bytes in the message need not be aligned for the type.
    std::memcpy(&id, item, sizeof id);
    datumId = static_cast<int>(id);
    text[0] = '\0';
    value = 0;
    if (isString) {
        std::memcpy(text, item + 4, 256);
        text[256] = '\0'; // a full-length string arrives without its terminator
    } else {
        std::memcpy(&value, item + 4, sizeof value);
    }
    return true;
}

} // namespace sky::dispatch

std::int32_t toInt32Truncated(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    // Ordinary values lose their fraction: -2.7 gives -2.
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

float toFloatRounded(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    // Converting a double beyond float's range is undefined, so it becomes an infinity here. NaN
    // passes both tests and stays NaN.
    if (value > kMax) return std::numeric_limits<float>::infinity();
    if (value < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

std::optional<AreaValue> clientDataArea(const SIMCONNECT_RECV* pData, DWORD cbData) {
    if (pData == nullptr || pData->dwID != SIMCONNECT_RECV_ID_CLIENT_DATA ||
        cbData < SIMCONNECT_DATA_OFFSET + sizeof(double))
        return std::nullopt;
    const auto* data = reinterpret_cast<const SIMCONNECT_RECV_CLIENT_DATA*>(pData);
    // Any request id may arrive; only those of the catalogue's areas name an area.
    const DWORD request = data->dwRequestID;
    // Compared while still unsigned, so a huge id is refused before it is narrowed to int. Request
    // 148 gives area 48.
    if (request < static_cast<DWORD>(sky::catalogue::requestIdForArea(1)) ||
        request > static_cast<DWORD>(sky::catalogue::requestIdForArea(sky::catalogue::kAreaCount)))
        return std::nullopt;
    const int area = sky::catalogue::areaForRequestId(static_cast<int>(request));
    double value;
    std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(pData) + SIMCONNECT_DATA_OFFSET,
                sizeof value);
    return AreaValue{area, value};
}
