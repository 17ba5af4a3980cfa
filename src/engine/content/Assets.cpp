#include "engine/content/Assets.h"

#include <exception>
#include <filesystem>
#include <map>
#include <utility>

#include "engine/core/Log.h"

namespace eng::Assets {
namespace {
struct State {
    std::string contentDir = "content";
    std::map<std::type_index, AnyLoader> loaders;
    std::map<std::pair<std::type_index, std::string>, std::weak_ptr<void>> cache;
    uint64_t work = 0;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void SetContentDir(const std::string& dir) {
    S().contentDir = dir;
    S().cache.clear();
}

const std::string& ContentDir() { return S().contentDir; }

std::string Resolve(const std::string& contentPath, std::string* err) {
    auto fail = [&](const char* why) {
        if (err) *err = why;
        return std::string();
    };
    if (contentPath.empty()) return fail("empty content path");
    const std::filesystem::path p(contentPath);
    if (p.is_absolute()) return fail("content paths are relative to the content folder");
    for (const auto& part : p)
        if (part == "..") return fail("content paths may not contain \"..\"");
    return (std::filesystem::path(S().contentDir) / p).lexically_normal().string();
}

void RegisterLoader(std::type_index type, AnyLoader loader) { S().loaders[type] = std::move(loader); }

bool HasLoader(std::type_index type) { return S().loaders.count(type) != 0; }

std::shared_ptr<void> Load(std::type_index type, const std::string& contentPath, std::string* err) {
    std::string why;
    auto report = [&]() -> std::shared_ptr<void> {
        if (err)
            *err = why;
        else
            Log::Error("asset ", contentPath, ": ", why);
        return nullptr;
    };
    auto& s = S();
    auto loader = s.loaders.find(type);
    if (loader == s.loaders.end()) {
        why = "no loader for this kind of asset";
        return report();
    }
    const auto key = std::make_pair(type, contentPath);
    if (auto it = s.cache.find(key); it != s.cache.end())
        if (auto live = it->second.lock()) return live;
    const std::string file = Resolve(contentPath, &why);
    if (file.empty()) return report();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        why = "no such file " + file;
        return report();
    }
    std::shared_ptr<void> asset;
    // A loader reports through `why`; anything thrown is one more way content can be bad.
    ++s.work;
    try {
        asset = loader->second(file, why);
    } catch (const std::exception& e) {
        why = std::string("cannot be read: ") + e.what();
        asset = nullptr;
    }
    if (!asset) {
        if (why.empty()) why = "cannot be read";
        return report();
    }
    s.cache[key] = asset;
    return asset;
}

void ClearCache() { S().cache.clear(); }

uint64_t WorkCount() { return S().work; }

}  // namespace eng::Assets
