/*
 * Keeps one started flag, so Initialize logs only on its first call, or the first after Reset.
 */
#include "sdk/social/Social.h"

#include "engine/core/Log.h"

namespace sdk::social {

namespace {
bool initialized = false;
}

void Initialize() {
    if (initialized) return;
    initialized = true;
    eng::Log::Info("social: started (desktop, no account)");
}

bool IsInitialized() { return initialized; }

void Reset() { initialized = false; }

}  // namespace sdk::social
