// Safe reading of the simulator's messages for the dispatch routines: the tagged
// items of simulator-object data, the value of an add-on area, and the conversions
// of area values.  Every read stays within the message's size.  Pure functions; any
// thread.
#pragma once

#include "platform/simconnect.h"

#include <cstdint>
#include <optional>

// One item of tagged simulator-object data.  Callers use only the items whose
// datum id equals the message's request id.  String items give `text` (always
// zero-terminated, at most 256 characters) and value 0; number items give `value`
// and an empty text.
struct TaggedItem {
    int datumId;
    float value;
    const char* text;
};

// Walks the tagged items of a simulator-object data message, from the first to
// the dwDefineCount-th, never past the message's end.  Items are 260 bytes apart
// for requests of string variables, 8 bytes apart otherwise.
template <typename F> void forEachTaggedItem(const SIMCONNECT_RECV* pData, DWORD cbData, F&& f);

// An add-on area's value from a client-data message (request id = area + 100).
struct AreaValue {
    int id;
    double value;
};
std::optional<AreaValue> clientDataArea(const SIMCONNECT_RECV* pData, DWORD cbData);

// The conversions of area values: truncation toward zero to a 32-bit integer (NaN
// gives 0, values beyond the range the nearest end), and rounding to a 32-bit float.
std::int32_t toInt32Truncated(double value);
float toFloatRounded(double value);

// ---- implementation of the template ----

namespace sky::dispatch {
bool isStringRequest(DWORD requestId);
// Copies item `index` of `pData` into `out`; false past the message's end.
bool taggedItemAt(const SIMCONNECT_RECV* pData, DWORD cbData, DWORD index, int& datumId,
                  float& value, char (&text)[257]);
} // namespace sky::dispatch

template <typename F> void forEachTaggedItem(const SIMCONNECT_RECV* pData, DWORD cbData, F&& f) {
    if (pData == nullptr || pData->dwID != SIMCONNECT_RECV_ID_SIMOBJECT_DATA ||
        cbData < SIMCONNECT_DATA_OFFSET)
        return;
    const auto* data = reinterpret_cast<const SIMCONNECT_RECV_SIMOBJECT_DATA*>(pData);
    for (DWORD i = 0; i < data->dwDefineCount; ++i) {
        int datumId = 0;
        float value = 0;
        char text[257];
        if (!sky::dispatch::taggedItemAt(pData, cbData, i, datumId, value, text)) return;
        f(TaggedItem{datumId, value, text});
    }
}
