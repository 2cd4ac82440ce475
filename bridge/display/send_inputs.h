// What the display senders read from the rest of the bridge.
#pragma once

#include <atomic>
#include <cstdint>

extern float delta_time;
extern float LHY1;
extern std::atomic<int> aircraft;
extern std::atomic<int> efis_c_status;
extern std::atomic<int> EFIS_connected;
extern float VS_STOCK;
void transmitClientEvent(int eventId, std::int32_t data);
