#include "engine/system/Application.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/system/QuitSignals.h"

extern char** environ;

namespace eng {
namespace {

bool gFocused = true;
bool gMinimised = false;
std::mutex gReachMutex;
std::optional<bool> gReachOverride;

constexpr size_t kMaxLinkLength = 2048;

// Only `s` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

void ApplyPause() {
    bool wantPaused = !gFocused || gMinimised;
    Engine& e = Engine::Get();
    // Comparing with the engine's state gives one notice per change: losing focus and then being
    // minimised pauses once, and both must clear before it resumes.
    if (e.paused() != wantPaused) e.NotifyPause(wantPaused);
}

}  // namespace

void Application::Quit() { Engine::Get().RequestQuit(); }

std::vector<std::string> Application::OpenLinkCommand(const std::string& url) {
    if (url.empty() || url.size() > kMaxLinkLength) return {};
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return {};
    size_t afterScheme = 0;
    for (const char* scheme : {"http://", "https://", "market://"})
        if (StartsWithNoCase(url, scheme)) afterScheme = std::strlen(scheme);
    if (afterScheme == 0 || afterScheme == url.size()) return {};
    return {"xdg-open", url};
}

bool Application::OpenURL(const std::string& url) {
    std::vector<std::string> argv = OpenLinkCommand(url);
    if (argv.empty()) {
        Log::Warning("Link refused (only http, https and market links open): ", url.substr(0, 200));
        return false;
    }
    // True means the opener started, not that it managed to show the page.
    return SpawnDetached(argv) > 0;
}

void Application::SetFocused(bool focused) {
    gFocused = focused;
    ApplyPause();
}

void Application::SetMinimised(bool minimised) {
    gMinimised = minimised;
    ApplyPause();
}

bool Application::isFocused() { return gFocused; }

bool Application::PollQuitSignals() {
    if (!QuitSignals::Pending()) return false;
    // Cleared before quitting, so a signal that comes later is seen by the next poll.
    QuitSignals::Clear();
    Quit();
    return true;
}

bool Application::InternetReachable() {
    {
        std::lock_guard<std::mutex> lock(gReachMutex);
        if (gReachOverride) return *gReachOverride;
    }
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        // An interface without an address has a null ifa_addr, so this is tested before the family
        // is read.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
        if (!(a->ifa_flags & IFF_RUNNING)) continue;  // up but no carrier
        int family = a->ifa_addr->sa_family;
        // Link-layer entries leave this false and the search goes on. No host is contacted.
        found = family == AF_INET || family == AF_INET6;
    }
    ::freeifaddrs(list);
    return found;
}

void Application::SetInternetReachableOverride(std::optional<bool> reachable) {
    std::lock_guard<std::mutex> lock(gReachMutex);
    gReachOverride = reachable;
}

void Application::ResetState() {
    // Neither the engine nor the reachability override is touched.
    gFocused = true;
    gMinimised = false;
}

int SpawnProcess(const std::vector<std::string>& argv) {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    // The pointers borrow from argv, which outlives the call; the list must end in a null.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (rc != 0) {
        Log::Error("Cannot start ", argv[0], ": ", std::strerror(rc));
        return -1;
    }
    return pid;
}

int SpawnDetached(const std::vector<std::string>& argv) {
    pid_t pid = SpawnProcess(argv);
    if (pid <= 0) return -1;
    // The opener exits quickly; reap it so no zombie stays behind.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return pid;
}

}  // namespace eng
