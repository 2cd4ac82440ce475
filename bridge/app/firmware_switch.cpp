/*
 * Builds the addresses the bridge uses, each from an environment variable or a built-in default,
 * and makes one small HTTPS request for the firmware switch. The request goes from
 * defaultSwitchRequest to fetchFirmwareSwitch, which collects the body through WriteCallback, and
 * newerFirmwareAnnounced compares the result. A failure at any step becomes an empty string, which
 * reads as no newer firmware.
 */
#include "bridge/app/firmware_switch.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace sky {
namespace {

// The switch holds one character; anything much longer is not a switch.
constexpr size_t maxSwitchBody = 64;

// A variable that is set but empty counts as unset and gives the fallback.
std::string setting(const char* env, const char* fallback) {
    const char* value = std::getenv(env);
    return (value != nullptr && *value != '\0') ? std::string(value) : std::string(fallback);
}

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

std::string updatePageUrl() {
    return setting("SKYBRIDGE_UPDATE_URL", "https://www.example.com/relaywerk/update");
}

std::string firmwarePageUrl() {
    return setting("SKYBRIDGE_FIRMWARE_URL", "https://www.example.com/dorvik/firmware");
}

std::string firmwareSwitchUrl() {
    return setting("SKYBRIDGE_FIRMWARE_SWITCH_URL",
                   "https://www.example.com/dorvik/firmware-switch.txt");
}

SwitchRequest defaultSwitchRequest() {
    SwitchRequest request;
    request.url = firmwareSwitchUrl();
    request.caFile = setting("SKYBRIDGE_CA_FILE", "");
    return request;
}

size_t WriteCallback(void* contents, size_t size, size_t nmemb, void* userp) {
    const size_t n = size * nmemb;
    auto* text = static_cast<std::string*>(userp);
    // The limit holds for the sum of all chunks: with 60 bytes stored, 4 more fit, but a chunk of
    // 5 returns 0 and libcurl fails the transfer.
    if (text->size() + n > maxSwitchBody) return 0;
    text->append(static_cast<const char*>(contents), n);
    return n;
}

std::string fetchFirmwareSwitch(const SwitchRequest& request) {
    initCurlOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return {};
    std::string body;
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteCallback);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    // Only HTTPS, no redirects: the switch is one fixed resource.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, request.timeoutMs);
    // Keeps libcurl from using signals for its time-outs, which a program with several threads
    // cannot allow.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    if (!request.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request.caFile.c_str());
    if (curl_easy_perform(h) != CURLE_OK) return {};
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // A redirect ends here too, since it is not followed.
    if (status != 200) return {};
    return body;
}

bool newerFirmwareAnnounced(const SwitchRequest& request) {
    // The comparison is exact: "Y" followed by a line break is false.
    return fetchFirmwareSwitch(request) == "Y";
}

} // namespace sky
