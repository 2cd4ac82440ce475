// The benchmark's pick of the records one knob message makes: the add-on event and the write
// of the message's own value, which the bridge sends in one pass, the event first.
#include "tools/bench/arrivals.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = sky::bench::Arrivals::Clock;

constexpr const char* kEvent = "event\tKorventhal-lvar_access.showh\t0";
constexpr const char* kWrite = "write\tAUTOPILOT HEADING LOCK DIR:3\t42";

TEST(BenchArrivals, PairsTheWriteOnlyWithTheEventJustBeforeIt) {
    struct Case {
        const char* name;
        std::vector<std::string> lines; // arriving 1 ms apart, from t0
        std::optional<int> event;       // which line's time is the event's, if any
        int write;
    };
    const Case cases[] = {
        {"event then write", {kEvent, kWrite}, 0, 1},
        // Another message's records were still on their way when this one was sent.
        {"an earlier message's event and write first",
         {kEvent, "write\tAUTOPILOT HEADING LOCK DIR:3\t41", kEvent, kWrite},
         2,
         3},
        {"an event left over, then this message's", {kEvent, kEvent, kWrite}, 1, 2},
        {"an event, then something else",
         {kEvent, "write\tAUTOPILOT ALTITUDE LOCK VAR:3\t100", kWrite},
         std::nullopt,
         2},
        {"the write alone", {kWrite}, std::nullopt, 0},
    };
    const auto t0 = Clock::now();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sky::bench::Arrivals arrivals;
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            arrivals.push(c.lines[i], t0 + std::chrono::milliseconds(i));
        const auto pair = arrivals.waitPair(kEvent, kWrite, 1s);
        ASSERT_TRUE(pair);
        EXPECT_EQ(pair->second, t0 + std::chrono::milliseconds(c.write));
        if (c.event)
            EXPECT_EQ(pair->first, t0 + std::chrono::milliseconds(*c.event));
        else
            EXPECT_FALSE(pair->first);
    }
}

} // namespace
