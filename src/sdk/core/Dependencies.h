// The check that the analytics and remote configuration services share before use.
//
//     sdk::CheckAndFixDependencies([](sdk::DependencyStatus s) { ... });   // on a worker thread
//
// On the desktop the services are always there unless the tester setting
// "services_available" is 0, which answers UnavailableOther. Tests pin the answer.
#pragma once

#include <functional>
#include <optional>

namespace sdk {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

// `done` runs once, on a thread of its own; with a pinned answer, inside this call.
void CheckAndFixDependencies(std::function<void(DependencyStatus)> done);
// Tests: a fixed answer, delivered at once on the calling thread; nullopt = the real check.
void PinDependencyStatus(std::optional<DependencyStatus> status);

}  // namespace sdk
