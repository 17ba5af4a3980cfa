/*
 * Hands a service status to a callback by one of two routes: a pinned value, shared under a mutex,
 * is delivered on the calling thread, while the other answer is derived from one setting and
 * delivered from a new detached thread.
 */
#include "sdk/core/Dependencies.h"

#include <mutex>
#include <thread>

#include "sdk/settings/ServiceSettings.h"

namespace sdk {

namespace {
std::mutex pinMutex;
std::optional<DependencyStatus> pinned;
}  // namespace

const char* DependencyStatusName(DependencyStatus s) {
    switch (s) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached for a value that matches no enumerator, such as a cast integer.
    return "UnavailableOther";
}

void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
    std::optional<DependencyStatus> pin;
    {
        // Copied out so the callback runs unlocked and may itself call PinDependencyStatus.
        std::lock_guard<std::mutex> lock(pinMutex);
        pin = pinned;
    }
    if (pin) {
        if (done) done(*pin);
        return;
    }
    // Read before the thread starts, so the thread works with its own captured copy.
    const bool available = settings::Number("services_available", 1, 0, 1) != 0;
    std::thread([done = std::move(done), available] {
        if (done) done(available ? DependencyStatus::Available : DependencyStatus::UnavailableOther);
    }).detach();
}

void PinDependencyStatus(std::optional<DependencyStatus> status) {
    std::lock_guard<std::mutex> lock(pinMutex);
    pinned = status;
}

}  // namespace sdk
