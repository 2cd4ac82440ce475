// Helpers for tests that talk to the simulator stand-in through the SimConnect
// client layer: unique socket addresses and a pump that keeps copies of every
// message received.  For one test thread.
#pragma once

#include "platform/simconnect.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace standin {

// A socket address no other test uses (short enough for a local socket).
std::string uniqueSocketAddress();

// Points the SimConnect layer of this process at `address` for the object's life.
class ScopedSimConnectAddress {
  public:
    explicit ScopedSimConnectAddress(const std::string& address);
    ~ScopedSimConnectAddress();
    ScopedSimConnectAddress(const ScopedSimConnectAddress&) = delete;
    ScopedSimConnectAddress& operator=(const ScopedSimConnectAddress&) = delete;

  private:
    std::string previous_;
    bool hadPrevious_;
};

struct Received {
    DWORD id = 0;
    std::vector<std::uint8_t> bytes;
    template <typename T> T as() const {
        T t{};
        std::memcpy(&t, bytes.data(), std::min(sizeof t, bytes.size()));
        return t;
    }
};

class Pump {
  public:
    explicit Pump(HANDLE h) : h_(h) {}
    // One dispatch call; its result.
    HRESULT once();
    // Dispatches (1 ms apart) until `done` holds or `timeoutMs` passed; whether it held.
    bool until(const std::function<bool()>& done, int timeoutMs = 5000);
    // Until a message of kind `id` (after the first `from` messages) has arrived.
    bool untilKind(DWORD id, int timeoutMs = 5000, std::size_t from = 0);
    std::vector<Received>& received() { return got_; }
    HRESULT last() const { return last_; }

  private:
    static void collect(SIMCONNECT_RECV* p, DWORD cb, void* ctx);
    HANDLE h_;
    HRESULT last_ = SIMCONNECT_S_OK;
    std::vector<Received> got_;
};

// The tagged items of a simulator-object data message: (datum id, bytes of the value).
struct TaggedItem {
    DWORD datumId;
    float value;
    std::string text;
};
// Walks the items with the sizes the definition's types give (`isString` per datum id).
std::vector<TaggedItem> taggedItems(const Received& m, const std::function<bool(DWORD)>& isString);

} // namespace standin
