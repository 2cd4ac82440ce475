// The web addresses the bridge opens or asks (update page, firmware page,
// firmware switch) and the HTTPS check of the firmware switch.  Called from the
// panel supervision worker; safe from any thread (no shared state).
#pragma once

#include <cstddef>
#include <string>

namespace sky {

// The three address settings.  Each has a built-in default and an override
// through the environment (SKYBRIDGE_UPDATE_URL, SKYBRIDGE_FIRMWARE_URL,
// SKYBRIDGE_FIRMWARE_SWITCH_URL).
std::string updatePageUrl();
std::string firmwarePageUrl();
std::string firmwareSwitchUrl();

struct SwitchRequest {
    std::string url;
    long timeoutMs = 5000; // whole request, connection included
    std::string caFile;    // extra trust for tests; empty = the system's store
};

// The request of the program: firmwareSwitchUrl(), 5 s, and the certificate
// file named by SKYBRIDGE_CA_FILE when set.
SwitchRequest defaultSwitchRequest();

// The body of the switch resource; empty when the request fails, times out,
// answers anything but 200, or sends more than a switch can hold.
std::string fetchFirmwareSwitch(const SwitchRequest& request);

// True only for a body that is exactly "Y".
bool newerFirmwareAnnounced(const SwitchRequest& request);

// libcurl write function: appends the bytes to the std::string at userp.
// Stops the transfer (returns 0) once the text would exceed a few bytes.
size_t WriteCallback(void* contents, size_t size, size_t nmemb, void* userp);

} // namespace sky
