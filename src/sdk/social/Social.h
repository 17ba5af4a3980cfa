// The social layer: started once when the game starts, nothing else is asked of it.
//
//     sdk::social::Initialize();    // the game controller, once at start-up
//
// The desktop backend has no account to sign in to: it notes the start in the log once.
// Later calls do nothing. Main loop only.
#pragma once

namespace sdk::social {

void Initialize();
bool IsInitialized();
// Back to "not started" (tests).
void Reset();

}  // namespace sdk::social
