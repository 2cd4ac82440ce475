// The panel input over any bytes in any cut: each step takes two control bytes, then
// up to 255 bytes as one read, appends it as Indata does, and runs a few passes of
// process and drop.  The buffer must stay terminated and within its size, `split`
// must be a terminated text, and the knob values finite and bounded.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "bridge/panel/panel_input.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkState() {
    const void* end = std::memchr(inDataBuffer, '\0', sizeof inDataBuffer);
    check(end != nullptr);
    check(std::strlen(inDataBuffer) <= 2559);
    if (split != nullptr) check(std::strlen(split) <= 2559);
    for (float v : {HDG_value, SPD_value, ALT_value, VS_value, baro_value})
        check(std::isfinite(v) && std::fabs(v) <= 2147483648.0f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    inDataBuffer[0] = '\0';
    split = nullptr;
    while (size >= 2) {
        // Two control bytes: the read's length; then the passes after each read (low
        // 2 bits) and how often the read comes again (next 4 bits), so that a short
        // input can fill the buffer.
        std::size_t length = data[0];
        const int passes = data[1] & 0x3;
        const int repeats = 1 + ((data[1] >> 2) & 0xf);
        data += 2;
        size -= 2;
        if (length > 255) length = 255;
        if (length > size) length = size;
        for (int r = 0; r < repeats; ++r) {
            std::memcpy(recvstr, data, length);
            recvstr[length] = '\0';
            appendReceived();
            checkState();
            for (int pass = 0; pass < passes; ++pass) {
                process();
                checkState();
                if (split != nullptr) dropFirstMessage();
                checkState();
            }
        }
        data += length;
        size -= length;
    }
    return 0;
}
