// Blocking HTTP(S) and file requests through libcurl, for the services' worker threads.
//
//     sdk::net::Response r = sdk::net::Get("https://example.org/config.json", 10.0);
//     if (r.ok()) Parse(r.body);
//
// Only http, https and file URLs are accepted. A GET follows up to five redirects, within
// http and https, and from an https URL within https only; a POST (an upload: http or
// https only) follows none, so a body is never sent twice or somewhere else, and a 3xx
// reply is a failure. Every reply body is held to `maxBytes` (the transfer ends there with
// an error), so a host that never ends its body, or file:///dev/zero, costs no memory.
// `error` is a short reason ("timeout", "HTTP 500", ...) fit for a log line; it never
// holds the URL, which may carry account values. Never call these on the main loop.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace sdk::net {

struct Response {
    long status = 0;  // HTTP status; 200 for a file that was read
    std::string body;
    std::string error;      // empty when the transfer completed
    double retryAfter = 0;  // seconds from a Retry-After header, 0 when absent
    bool timedOut = false;
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

bool IsSupportedUrl(const std::string& url);
// The URLs a POST takes: http and https.
bool IsUploadUrl(const std::string& url);
// The schemes a redirect from `url` may lead to ("https" from https, else "http,https").
const char* RedirectSchemes(const std::string& url);
// `cancel`, when given and set from another thread, ends the transfer early (error
// "cancelled"), so a service shutting down never waits out a slow host.
Response Get(const std::string& url, double timeoutSeconds, const std::atomic<bool>* cancel, size_t maxBytes);
Response Post(const std::string& url, const std::string& body, const std::string& contentType, double timeoutSeconds,
              const std::atomic<bool>* cancel, size_t maxBytes);

}  // namespace sdk::net
