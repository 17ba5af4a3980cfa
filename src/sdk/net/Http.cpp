/*
 * Makes one blocking transfer per call and returns its outcome as a Response. Get and Post both
 * end in Perform, which checks the URL scheme, obtains the shared table of libcurl functions, sets
 * up a fresh handle and turns curl's result code into a status or a short error. While the
 * transfer runs, curl calls back into Collect for the body, Header for the retry delay and
 * Progress for cancellation, through pointers handed over beforehand.
 */
#include "sdk/net/Http.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace sdk::net {

namespace {

// libcurl is opened on the first request, not at launch: it and the two dozen libraries it
// pulls in (TLS, Kerberos, LDAP...) cost the start about 6 ms on their own.
struct CurlApi {
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    // Variadic, so a value must have the exact type curl reads; that is why the calls use 0L, 1L
    // and curl_off_t.
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    void (*easy_cleanup)(CURL*);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
    std::string problem;  // why it could not be opened
};

const CurlApi& Curl() {
    // A function-local static is set up once even when several threads arrive together, so
    // global_init runs a single time. A failed load is kept too: later requests get the same
    // problem text without another attempt.
    static const CurlApi api = [] {
        CurlApi a{};
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            a.problem = std::string("libcurl cannot be loaded: ") + (why ? why : "not found");
            return a;
        }
        bool all = true;
        auto take = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            all = all && fn;
        };
        take(a.global_init, "curl_global_init");
        take(a.easy_init, "curl_easy_init");
        take(a.easy_setopt, "curl_easy_setopt");
        take(a.easy_perform, "curl_easy_perform");
        take(a.easy_getinfo, "curl_easy_getinfo");
        take(a.easy_strerror, "curl_easy_strerror");
        take(a.easy_cleanup, "curl_easy_cleanup");
        take(a.slist_append, "curl_slist_append");
        take(a.slist_free_all, "curl_slist_free_all");
        if (!all) {
            a.problem = "libcurl lacks a function this game needs";
            return a;
        }
        a.global_init(CURL_GLOBAL_DEFAULT);
        return a;
    }();
    return api;
}

struct Body {
    std::string* text;
    size_t maxBytes;
    bool tooLarge = false;
};

// Refuses a chunk whole when it would pass the limit: with maxBytes 100 and 90 bytes held, 20 more
// make 110, so none of them are added. Returning fewer bytes than were offered makes curl fail the
// transfer.
size_t Collect(char* data, size_t size, size_t count, void* out) {
    Body& b = *static_cast<Body*>(out);
    if (b.text->size() + size * count > b.maxBytes) {
        b.tooLarge = true;
        return 0;  // curl ends the transfer
    }
    b.text->append(data, size * count);
    return size * count;
}

// Runs for each header line, which curl passes without a terminating NUL, hence the copy. The name
// is compared in lower case, so "Retry-After: 120" stores 120; a date there gives 0, because atof
// finds no number.
size_t Header(char* data, size_t size, size_t count, void* out) {
    const std::string line(data, size * count);
    static const std::string name = "retry-after:";
    if (line.size() > name.size()) {
        std::string head = line.substr(0, name.size());
        for (auto& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (head == name) *static_cast<double*>(out) = std::atof(line.c_str() + name.size());
    }
    return size * count;
}

bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// A non-zero return makes curl stop with CURLE_ABORTED_BY_CALLBACK, which Perform reports as
// "cancelled".
int Progress(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

Response Perform(const std::string& url, const std::string* postBody, const std::string& contentType,
                 double timeoutSeconds, const std::atomic<bool>* cancel, size_t maxBytes) {
    Response r;
    if (postBody ? !IsUploadUrl(url) : !IsSupportedUrl(url)) {
        r.error = "unsupported URL scheme";
        return r;
    }
    const CurlApi& api = Curl();
    if (!api.problem.empty()) {
        r.error = api.problem;
        return r;
    }
    CURL* c = api.easy_init();
    if (!c) {
        r.error = "no transfer handle";
        return r;
    }
    curl_slist* headers = nullptr;
    Body body{&r.body, maxBytes};
    api.easy_setopt(c, CURLOPT_URL, url.c_str());
    api.easy_setopt(c, CURLOPT_PROTOCOLS_STR, postBody ? "http,https" : "http,https,file");
    // A secure source stays secure: no redirect from https down to http.
    api.easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, RedirectSchemes(url));
    api.easy_setopt(c, CURLOPT_FOLLOWLOCATION, postBody ? 0L : 1L);
    api.easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // This stops a reply whose announced size is over the limit; Collect covers sizes that are not
    // known beforehand.
    api.easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBytes));
    // Requests run on worker threads, where curl's signal-based timeouts would be a hazard.
    api.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(c, CURLOPT_TIMEOUT_MS, long(timeoutSeconds * 1000));
    api.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutSeconds * 1000));
    api.easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    api.easy_setopt(c, CURLOPT_WRITEDATA, &body);
    api.easy_setopt(c, CURLOPT_HEADERFUNCTION, Header);
    api.easy_setopt(c, CURLOPT_HEADERDATA, &r.retryAfter);
    if (cancel) {
        // curl leaves the progress callback alone unless NOPROGRESS is turned off.
        api.easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        api.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
        api.easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
    }
    if (postBody) {
        headers = api.slist_append(headers, ("Content-Type: " + contentType).c_str());
        api.easy_setopt(c, CURLOPT_HTTPHEADER, headers);
        // curl keeps this pointer and does not copy the bytes, so postBody must outlive
        // easy_perform. The explicit size lets the body contain NUL bytes.
        api.easy_setopt(c, CURLOPT_POSTFIELDS, postBody->data());
        api.easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(postBody->size()));
    }
    const CURLcode code = api.easy_perform(c);
    if (code == CURLE_OK) {
        if (StartsWith(url, "file:")) {
            // curl has no response code for a file, and ok() needs a 2xx status.
            r.status = 200;
        } else {
            api.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
            if (r.status < 200 || r.status >= 300) r.error = "HTTP " + std::to_string(r.status);
        }
    } else {
        r.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        // Collect's refusal arrives here as a plain write error, so its flag is needed to tell the
        // reason.
        const bool tooLarge = body.tooLarge || code == CURLE_FILESIZE_EXCEEDED;
        r.error = r.timedOut                          ? "timeout"
                  : code == CURLE_ABORTED_BY_CALLBACK ? "cancelled"
                  : tooLarge ? "the reply is larger than " + std::to_string(maxBytes) + " bytes"
                             : api.easy_strerror(code);
        r.body.clear();
    }
    // The list must live until the transfer is over; a null list is accepted.
    api.slist_free_all(headers);
    api.easy_cleanup(c);
    return r;
}
}  // namespace

bool IsSupportedUrl(const std::string& url) { return IsUploadUrl(url) || StartsWith(url, "file:"); }

const char* RedirectSchemes(const std::string& url) { return StartsWith(url, "https://") ? "https" : "http,https"; }

bool IsUploadUrl(const std::string& url) { return StartsWith(url, "http://") || StartsWith(url, "https://"); }

Response Get(const std::string& url, double timeoutSeconds, const std::atomic<bool>* cancel, size_t maxBytes) {
    return Perform(url, nullptr, "", timeoutSeconds, cancel, maxBytes);
}

Response Post(const std::string& url, const std::string& body, const std::string& contentType, double timeoutSeconds,
              const std::atomic<bool>* cancel, size_t maxBytes) {
    return Perform(url, &body, contentType, timeoutSeconds, cancel, maxBytes);
}

}  // namespace sdk::net
