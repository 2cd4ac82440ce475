// The panel on an emulator at a COM port of the test's own, opened by the bridge's serial
// link, so that tests of what the panel receives share one set-up.  COM 0 leaves the panel
// out, for session tests that have none.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "bridge/panel/panel_link.h"
#include "bridge/panel/serial_port.h"
#include "tests/support/temp_ports.h"
#include "tools/panel_emulator/panel_emulator.h"

namespace sky::test {

class PanelPort : public ::testing::Test {
  protected:
    explicit PanelPort(int com) : com_(com) {
        if (com_ != 0) panel.emplace(ports.dir(), com_);
    }

    void SetUp() override {
        if (com_ == 0) return;
        p1 = OpenPort(com_);
        ASSERT_NE(p1, nullptr);
    }
    void TearDown() override {
        if (p1 != nullptr) ClosePort(p1);
        p1 = nullptr;
    }

    // Everything the panel receives from `send`, up to `marker`, which `sendMarker` sends
    // after it: a marker makes "nothing" as sure a result as any text.
    std::string wireUpTo(const std::function<void()>& send, const std::function<void()>& sendMarker,
                         const std::string& marker) {
        using namespace std::chrono_literals;
        panel->clearReceived();
        send();
        sendMarker();
        const auto end = std::chrono::steady_clock::now() + 2s;
        std::string got;
        while (std::chrono::steady_clock::now() < end) {
            got = panel->received();
            if (got.ends_with(marker)) return got.substr(0, got.size() - marker.size());
            std::this_thread::sleep_for(1ms);
        }
        ADD_FAILURE() << "marker never arrived; got \"" << got << "\"";
        return got;
    }

    TempPorts ports;
    std::optional<emu::PanelEmulator> panel;

  private:
    int com_;
};

} // namespace sky::test
