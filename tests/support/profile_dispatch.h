// What the dispatch routine tests share: running a profile's loop step until a condition
// holds, the read-back rows a routine stores with the values given and kept, and the burst of
// read requests the routine sends, built from runs and checked against the stand-in's record.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/profile_events.h"

namespace sky::test {

// Runs `loop` (a profile's loop step: without a panel each only pumps the session) until
// `done` holds; false if it still does not after 5 s.
inline bool runUntil(void (*loop)(), const std::function<bool()>& done) {
    using namespace std::chrono_literals;
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        loop();
    }
    return true;
}

// Where a routine stores one read-back.
using ReadBack = std::variant<int*, float*>;

inline double stored(const ReadBack& value) {
    return std::visit([](auto* v) { return static_cast<double>(*v); }, value);
}

// The value row `i` is given: ints a fraction above their row number (truncated to it),
// floats a quarter above (exact in both widths); and what the routine keeps of it.
inline double given(std::size_t i, const ReadBack& value) {
    return static_cast<double>(i + 1) + (std::holds_alternative<float*>(value) ? 0.25 : 0.9);
}
inline double kept(std::size_t i, const ReadBack& value) {
    return static_cast<double>(i + 1) + (std::holds_alternative<float*>(value) ? 0.25 : 0.0);
}

// A run of read requests: consecutive events asking for consecutive add-on slots.
struct RequestRun {
    int firstEvent, firstSlot, count;
};

// The read requests of a burst, in order, as the stand-in records them.
inline Events readRequests(std::initializer_list<RequestRun> runs) {
    Events burst;
    for (const RequestRun& run : runs)
        for (int i = 0; i < run.count; ++i)
            burst.push_back(ev(run.firstEvent + i, run.firstSlot + i));
    return burst;
}

// The record `got` is the burst again and again: its first `times` bursts are `burst`, and
// nothing else went out between them.
inline void expectBursts(const Events& got, const Events& burst, std::size_t times = 2) {
    ASSERT_GE(got.size(), times * burst.size());
    for (std::size_t i = 0; i < times; ++i) {
        const auto at = got.begin() + static_cast<std::ptrdiff_t>(i * burst.size());
        EXPECT_EQ(Events(at, at + static_cast<std::ptrdiff_t>(burst.size())), burst)
            << "burst " << i;
    }
}

} // namespace sky::test
