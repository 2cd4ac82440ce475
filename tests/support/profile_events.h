// A profile session that reads back the events an action sent, in order, as the simulator
// stand-in recorded them ("NAME data", data as a signed number).  A marker event that no
// profile sends from its mapping or re-synchronisation, with a word of its own, shows that
// everything before it has arrived.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/sim/catalogues.h"
#include "bridge/sim/sim_commands.h"
#include "tests/support/profile_session.h"

namespace sky::test {

using Events = std::vector<std::string>;

// An event as the stand-in records it.
inline std::string ev(int id, int data = 0) {
    return std::string(catalogue::eventName(id)) + " " + std::to_string(data);
}

class EventSession : public ProfileSession {
  protected:
    using ProfileSession::ProfileSession;

    // What the stand-in recorded of the events `act` sent, in order.  What the session sent
    // before (a burst of the dispatch routine, say) may still be on its way to the record, so
    // the count is taken once a marker sent first is in.
    Events eventsOf(const std::function<void()>& act) {
        const std::size_t from = settledMark();
        act();
        return eventsSince(from);
    }

    // The record's count once everything the session has sent so far is in it.
    std::size_t settledMark() {
        using namespace std::chrono_literals;
        const std::size_t before = sim->records().size();
        transmitClientEvent(markerEvent, ++marker_);
        return before + recordedThrough(before, markerName(), marker_, 5s).size();
    }

    // What the stand-in recorded of the events since its record `from` (a dispatch routine's
    // own traffic, from 0), in order.
    Events eventsSince(std::size_t from) {
        using namespace std::chrono_literals;
        transmitClientEvent(markerEvent, ++marker_);
        Events got;
        for (const Record& r : recordedThrough(from, markerName(), marker_, 5s)) {
            if (r.kind != "event" || r.name == markerName()) continue;
            EXPECT_EQ(r.field(2) + " " + r.field(3), "1 16") << r.name;
            got.push_back(r.name + " " + r.field(1));
        }
        return got;
    }

  private:
    static std::string markerName() { return std::string(catalogue::eventName(markerEvent)); }

    static constexpr int markerEvent = 872;
    int marker_ = 0;
};

} // namespace sky::test
