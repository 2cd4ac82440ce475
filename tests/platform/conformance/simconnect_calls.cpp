// simconnect-calls CALLS.json: makes the SimConnect calls the file lists, in order, through our
// client layer, so that a test can compare the packets with those of an independent client.
// The file is an array of {"call": NAME, "args": [...]}; the first call must be "Open".  The
// simulator is found as the bridge finds it (SimConnect.cfg in the working directory).  Exits 0
// when every call was made and succeeded.
#include "platform/simconnect.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace {

using Args = nlohmann::json;

DWORD word(const Args& a, std::size_t i) {
    return a.at(i).get<DWORD>();
}

// A text argument; null stands for no text, as the bridge passes for an empty unit.
const char* text(const Args& a, std::size_t i) {
    return a.at(i).is_null() ? nullptr : a.at(i).get_ref<const std::string&>().c_str();
}

using Call = std::function<HRESULT(HANDLE, const Args&)>;

const std::map<std::string, Call>& calls() {
    static const std::map<std::string, Call> table = {
        {"SubscribeToSystemEvent",
         [](HANDLE h, const Args& a) {
             return SimConnect_SubscribeToSystemEvent(h, word(a, 0), text(a, 1));
         }},
        {"AddToDataDefinition",
         [](HANDLE h, const Args& a) {
             return SimConnect_AddToDataDefinition(h, word(a, 0), text(a, 1), text(a, 2),
                                                   static_cast<SIMCONNECT_DATATYPE>(word(a, 3)),
                                                   a.at(4).get<float>(), word(a, 5));
         }},
        {"SetNotificationGroupPriority",
         [](HANDLE h, const Args& a) {
             return SimConnect_SetNotificationGroupPriority(h, word(a, 0), word(a, 1));
         }},
        {"RequestDataOnSimObject",
         [](HANDLE h, const Args& a) {
             return SimConnect_RequestDataOnSimObject(
                 h, word(a, 0), word(a, 1), word(a, 2), static_cast<SIMCONNECT_PERIOD>(word(a, 3)),
                 word(a, 4), word(a, 5), word(a, 6), word(a, 7));
         }},
        {"MapClientDataNameToID",
         [](HANDLE h, const Args& a) {
             return SimConnect_MapClientDataNameToID(h, text(a, 0), word(a, 1));
         }},
        {"AddToClientDataDefinition",
         [](HANDLE h, const Args& a) {
             return SimConnect_AddToClientDataDefinition(h, word(a, 0), word(a, 1), word(a, 2),
                                                         a.at(3).get<float>(), word(a, 4));
         }},
        {"CreateClientData",
         [](HANDLE h, const Args& a) {
             return SimConnect_CreateClientData(h, word(a, 0), word(a, 1), word(a, 2));
         }},
        {"RequestClientData",
         [](HANDLE h, const Args& a) {
             return SimConnect_RequestClientData(
                 h, word(a, 0), word(a, 1), word(a, 2),
                 static_cast<SIMCONNECT_CLIENT_DATA_PERIOD>(word(a, 3)), word(a, 4), word(a, 5),
                 word(a, 6), word(a, 7));
         }},
        {"MapClientEventToSimEvent",
         [](HANDLE h, const Args& a) {
             return SimConnect_MapClientEventToSimEvent(h, word(a, 0), text(a, 1));
         }},
        {"AddClientEventToNotificationGroup",
         [](HANDLE h, const Args& a) {
             return SimConnect_AddClientEventToNotificationGroup(h, word(a, 0), word(a, 1),
                                                                 word(a, 2) != 0);
         }},
        {"TransmitClientEvent",
         [](HANDLE h, const Args& a) {
             return SimConnect_TransmitClientEvent(h, word(a, 0), word(a, 1), word(a, 2),
                                                   word(a, 3), word(a, 4));
         }},
        // The bridge's variable writes: one 32-bit float.
        {"SetDataOnSimObject",
         [](HANDLE h, const Args& a) {
             float value = a.at(5).get<float>();
             return SimConnect_SetDataOnSimObject(h, word(a, 0), word(a, 1), word(a, 2), word(a, 3),
                                                  word(a, 4), &value);
         }},
    };
    return table;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: simconnect-calls CALLS.json\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    const auto list = nlohmann::json::parse(in, nullptr, false);
    if (!list.is_array() || list.empty() || list.at(0).value("call", "") != "Open") {
        std::fprintf(stderr, "simconnect-calls: %s: not a list starting with Open\n", argv[1]);
        return 2;
    }
    HANDLE h = nullptr;
    const std::string name = list.at(0).at("args").at(0).get<std::string>();
    // The open succeeds once the simulator has answered it; until then it is under way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    HRESULT opened = E_PENDING;
    while (opened == E_PENDING && std::chrono::steady_clock::now() < deadline) {
        opened = SimConnect_Open(&h, name.c_str(), nullptr, 0, nullptr, 0);
        if (opened == E_PENDING) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (opened != SIMCONNECT_S_OK) {
        std::fprintf(stderr, "simconnect-calls: %s\n", sky::simConnectStatus().c_str());
        return 1;
    }
    // The open's answer is taken before the calls go out: a socket closed with input unread
    // is reset, and the reset drops whatever the kernel still holds of the calls, which a
    // busy machine can leave there.
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        SimConnect_CallDispatch(
            h,
            [](SIMCONNECT_RECV* p, DWORD, void* context) {
                if (p->dwID == SIMCONNECT_RECV_ID_OPEN) *static_cast<bool*>(context) = true;
            },
            &answered);
        if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!answered) {
        std::fprintf(stderr, "simconnect-calls: the open was not answered\n");
        SimConnect_Close(h);
        return 1;
    }
    int status = 0;
    for (std::size_t i = 1; i < list.size(); ++i) {
        const std::string call = list.at(i).value("call", "");
        const auto it = calls().find(call);
        if (it == calls().end() || it->second(h, list.at(i).at("args")) != SIMCONNECT_S_OK) {
            std::fprintf(stderr, "simconnect-calls: %s failed\n", call.c_str());
            status = 1;
        }
    }
    SimConnect_Close(h);
    return status;
}
