#include "tools/simulator/test_support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <unistd.h>

namespace standin {

std::string uniqueSocketAddress() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    return "/tmp/skysim-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(rd() % 100000) + ".sock";
}

ScopedSimConnectAddress::ScopedSimConnectAddress(const std::string& address) {
    const char* prev = std::getenv("SKYBRIDGE_SIMCONNECT");
    hadPrevious_ = prev != nullptr;
    if (prev != nullptr) previous_ = prev;
    ::setenv("SKYBRIDGE_SIMCONNECT", address.c_str(), 1);
}

ScopedSimConnectAddress::~ScopedSimConnectAddress() {
    if (hadPrevious_)
        ::setenv("SKYBRIDGE_SIMCONNECT", previous_.c_str(), 1);
    else
        ::unsetenv("SKYBRIDGE_SIMCONNECT");
}

void Pump::collect(SIMCONNECT_RECV* p, DWORD cb, void* ctx) {
    auto* self = static_cast<Pump*>(ctx);
    Received r;
    r.id = p->dwID;
    auto* bytes = reinterpret_cast<const std::uint8_t*>(p);
    r.bytes.assign(bytes, bytes + cb);
    self->got_.push_back(std::move(r));
}

HRESULT Pump::once() {
    last_ = SimConnect_CallDispatch(h_, &Pump::collect, this);
    return last_;
}

bool Pump::until(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        once();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool Pump::untilKind(DWORD id, int timeoutMs, std::size_t from) {
    return until(
        [&] {
            return std::any_of(got_.begin() +
                                   static_cast<std::ptrdiff_t>(std::min(from, got_.size())),
                               got_.end(), [&](const Received& r) { return r.id == id; });
        },
        timeoutMs);
}

std::vector<TaggedItem> taggedItems(const Received& m, const std::function<bool(DWORD)>& isString) {
    std::vector<TaggedItem> items;
    auto header = m.as<SIMCONNECT_RECV_SIMOBJECT_DATA>();
    std::size_t off = SIMCONNECT_DATA_OFFSET;
    for (DWORD i = 0; i < header.dwDefineCount && off + 4 <= m.bytes.size(); ++i) {
        TaggedItem item{};
        std::memcpy(&item.datumId, m.bytes.data() + off, 4);
        off += 4;
        if (isString(item.datumId)) {
            if (off + 256 > m.bytes.size()) break;
            const char* s = reinterpret_cast<const char*>(m.bytes.data() + off);
            item.text.assign(s, ::strnlen(s, 256));
            off += 256;
        } else {
            if (off + 4 > m.bytes.size()) break;
            std::memcpy(&item.value, m.bytes.data() + off, 4);
            off += 4;
        }
        items.push_back(item);
    }
    return items;
}

} // namespace standin
