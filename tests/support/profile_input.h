// The marker harness of the profile input tests: the panel on its emulator sends one message,
// the profile's loop step handles it in a real session with the simulator stand-in, and the
// test gets exactly the events ("NAME data") and variable writes ("write NAME value") the
// stand-in received for it, the dispatch routine's answers to the bridge's own events
// included.  Two marker events behind the message's commands make "nothing" as sure a result
// as any list: once the simulator hands the first back, every event sent before it has been
// answered, and the second then ends what the stand-in recorded.
#pragma once

#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/options/options.h"
#include "bridge/panel/panel_input.h"
#include "bridge/panel/panel_link.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/sim_commands.h"
#include "platform/clock.h"
#include "tests/support/profile_session.h"

namespace sky::test {

using Commands = std::vector<std::string>;

// The profile under test: its loop step, its dispatch routine and the areas of its burst
// (their read requests are the routine's own traffic, left out of the commands).
struct ProfileUnderTest {
    void (*loop)();
    DispatchProc dispatch;
    std::vector<int> burstAreas;
    // An event the profile's table never sends, with a word of its own, ends each message's
    // commands.
    int markerEvent = 872;
};

// One message of a family's code table and exactly the commands it sends, with the panel-side
// settings and the read-backs (`state`) it is handled with.
struct InputCase {
    const char* message;
    Commands expected;
    int side = 0;     // efis_c_status: 0 both, 1 captain, 2 first officer
    int selector = 0; // efis_s_status: 0 default, 1 alternate
    int exped = 0;    // EXPEDSTATUS
    std::function<void()> state = [] {};
    int module = 1; // EFIS_connected
};

// The state of two sides' read-backs of one control: the first officer's, the captain's.
inline std::function<void()> sides(int* fo, int* captain, int foValue, int captainValue) {
    return [=] {
        *fo = foValue;
        *captain = captainValue;
    };
}

class ProfileInput : public ProfileSession {
  protected:
    ProfileInput(int com, std::string scenario, ProfileUnderTest profile)
        : ProfileSession(com, std::move(scenario)), profile_(std::move(profile)) {
        for (int area : profile_.burstAreas)
            readRequests_.insert(
                std::string(catalogue::eventName(catalogue::readRequestEvent(area))));
    }

    // The panel comes with its EFIS module.
    void SetUp() override {
        ProfileSession::SetUp();
        running_ = this;
        if (HasFatalFailure()) return;
        EFIS_connected.store(1);
    }
    void TearDown() override {
        running_ = nullptr;
        ProfileSession::TearDown();
    }

    // The panel sends `message`; the loop step runs until it has been handled.  Returns the
    // commands the stand-in received for it.
    Commands handle(const std::string& message) {
        using namespace std::chrono_literals;
        const std::size_t seen = sim->records().size();
        EXPECT_TRUE(panel->send(message));
        const auto end = std::chrono::steady_clock::now() + 2s;
        while (std::strlen(inDataBuffer) < message.size() &&
               std::chrono::steady_clock::now() < end) {
            Indata();
            std::this_thread::sleep_for(1ms);
        }
        process();
        profile_.loop();
        EXPECT_STREQ(inDataBuffer, "");
        transmitClientEvent(profile_.markerEvent, ++marker_);
        while (markerBack_ != marker_ && std::chrono::steady_clock::now() < end + 2s) {
            SimConnect_CallDispatch(hSimconnect, pump, nullptr);
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(markerBack_, marker_);
        transmitClientEvent(profile_.markerEvent, ++marker_);
        return commandsUntilMarker(seen);
    }

    // Each case, from the profile's `startState` with the case's settings and state, sends
    // exactly its commands.
    void expectEachCase(std::span<const InputCase> cases, void (*startState)()) {
        for (const InputCase& c : cases) {
            SCOPED_TRACE(std::string(c.message) + " side " + std::to_string(c.side) + " selector " +
                         std::to_string(c.selector) + " exped " + std::to_string(c.exped) +
                         " module " + std::to_string(c.module));
            startState();
            efis_c_status.store(c.side);
            efis_s_status.store(c.selector);
            EXPEDSTATUS.store(c.exped);
            EFIS_connected.store(c.module);
            c.state();
            EXPECT_EQ(handle(c.message), c.expected);
        }
    }

  private:
    // The profile's dispatch routine, watching for the markers on their way back.  Each is
    // known by its word: the closing marker of the message before may still come back while
    // this message's commands are answered, and taking it for this message's first marker
    // would end the wait before the answers.
    static void pump(SIMCONNECT_RECV* p, DWORD cb, void* context) {
        if (p->dwID == SIMCONNECT_RECV_ID_EVENT) {
            const auto* e = reinterpret_cast<SIMCONNECT_RECV_EVENT*>(p);
            if (e->uEventID == static_cast<DWORD>(running_->profile_.markerEvent))
                running_->markerBack_ = static_cast<int>(e->dwData);
        }
        running_->profile_.dispatch(p, cb, context);
    }

    Commands commandsUntilMarker(std::size_t from) {
        using namespace std::chrono_literals;
        const std::string markerName(catalogue::eventName(profile_.markerEvent));
        Commands got;
        for (const Record& r : recordedThrough(from, markerName, marker_, 2s)) {
            if (r.kind == "write") {
                got.push_back("write " + r.name + " " + r.field(0));
            } else if (r.kind == "event" && !readRequests_.count(r.name)) {
                EXPECT_EQ(r.field(2) + " " + r.field(3), "1 16") << r.name;
                if (r.name != markerName) got.push_back(r.name + " " + r.field(1));
            }
        }
        return got;
    }

    static inline ProfileInput* running_ = nullptr;
    ProfileUnderTest profile_;
    std::set<std::string> readRequests_;
    int markerBack_ = 0; // the word of the last marker handed back
    int marker_ = 0;
    ScopedSleep fastSleep_{[](int) {}};
};

} // namespace sky::test
