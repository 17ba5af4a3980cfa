#include "engine/system/Toast.h"

#include "engine/core/Log.h"

namespace eng::Toast {
namespace {
std::function<void(const std::string&)>& Handler() {
    static std::function<void(const std::string&)> h;
    return h;
}
}  // namespace

void Show(const std::string& message) {
    auto h = Handler();  // a handler may replace itself while it runs
    if (h)
        h(message);
    else
        Log::Info("Toast: ", message);
}

void SetHandler(std::function<void(const std::string&)> handler) { Handler() = std::move(handler); }

}  // namespace eng::Toast
