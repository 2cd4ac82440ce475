// The add-on version table: the folder names an earlier bridge may have put into a
// Community folder (rows 0 to 16, removed) and the current one (row 17, installed and
// looked for).  Constant data, usable from any thread.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace sky {

inline constexpr std::array<std::string_view, 18> WASMversionname = {
    "Velmora_WASM_V1.0",   "Velmora_WASM_V1.0.1", "Velmora_WASM_V1.0.2", "Velmora_WASM_V1.0.3",
    "Velmora_WASM_V1.0.4", "Velmora_WASM_V1.0.5", "Velmora_WASM_V1.0.6", "Velmora_WASM_V1.0.7",
    "Velmora_WASM_V1.0.8", "Velmora_WASM_V1.0.9", "Velmora_WASM_V2.0.0", "Velmora_WASM_V2.0.1",
    "Velmora_WASM_V2.0.2", "Velmora_WASM_V2.0.3", "Velmora_WASM_V2.0.4", "Velmora_WASM_V2.0.5",
    "Velmora_WASM_V2.0.6", "Velmora_WASM_V2.0.7",
};

// Rows below this one are old versions; this row is the current one.
inline constexpr std::size_t currentWASMrow = 17;
inline constexpr std::string_view currentWASMname = WASMversionname[currentWASMrow];

static_assert(currentWASMrow + 1 == WASMversionname.size());
static_assert(currentWASMname == "Velmora_WASM_V2.0.7");
static_assert(std::ranges::all_of(WASMversionname,
                                  [](std::string_view n) { return n.size() <= 23; }),
              "a version folder name fits a row of 24 characters");

} // namespace sky
