// The device identifier: a random UUID (version 4) made on the first run and kept in the
// data folder as "device_id", so it stays the same across runs of this user.
//
//     std::string id = eng::DeviceUniqueIdentifier();   // "3f2b...-4...-a..."
//
// A missing or damaged file gets a fresh identifier (one warning for a damaged one).
// When the folder cannot be written the identifier lives for this run only.
#pragma once

#include <string>

namespace eng {

std::string DeviceUniqueIdentifier();
// A fresh random UUID in lower-case text form.
std::string NewUuid();
// True for the 36-character 8-4-4-4-12 hexadecimal form.
bool IsUuid(const std::string& text);
// Forgets the cached value so the next call reads the data folder again (tests).
void ResetDeviceIdentifierCache();

}  // namespace eng
