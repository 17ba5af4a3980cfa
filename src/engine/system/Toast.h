// Toast: a short message shown to the player for a moment ("No internet connection!").
//
//     eng::Toast::Show("Saved");
//
// The UI layer installs the handler that draws it; until then (and in headless runs) the
// message goes to the log as an information line. SetHandler({}) restores that.
#pragma once

#include <functional>
#include <string>

namespace eng::Toast {
void Show(const std::string& message);
void SetHandler(std::function<void(const std::string&)> handler);
}  // namespace eng::Toast
