/*
 * Owns the one ad backend of the program, making the house-ad one when Service() finds none.
 */
#include "sdk/ads/AdService.h"

#include "sdk/ads/HouseAds.h"

namespace sdk::ads {

namespace {
std::unique_ptr<IAdService> current;
}

IAdService& Service() {
    if (!current) current = std::make_unique<HouseAds>();
    return *current;
}

IAdService* ServiceIfAny() { return current.get(); }

// Destroys the previous backend, so a reference taken from Service() must not be kept across this
// call.
void SetService(std::unique_ptr<IAdService> service) { current = std::move(service); }

}  // namespace sdk::ads
