/*
 * Gathers store settings from a JSON file and the environment, then checks them before handing
 * anything out. Load fills a cached Values on first use, and the public getters go through it.
 * Host and package checks run in the getters rather than on reading, so file and environment
 * values meet the same rules. An empty string means not configured or refused.
 */
#include "screens/StoreConfig.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "shared/GameContext.h"

namespace scr {

namespace {

constexpr const char* kFile = "config/store.json";

struct Values {
    bool loaded = false;
    std::string host;
    std::string packageId;
    std::map<std::string, std::string> promoted;
    bool warned = false;  // the malformed link was reported once this session
};

// Read once a session (a game-context value).
Values& Cache() { return GameContext::Active().Get<Values>(); }

// An unset variable and one set to nothing both give "", so neither overrides the file.
std::string Env(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    return v ? v : "";
}

std::string Upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void ReadFile(Values& v) {
    const std::string path = eng::Assets::Resolve(kFile);
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) return;  // no file: only the environment counts
    std::stringstream ss;
    ss << in.rdbuf();
    // The last argument turns exceptions off; broken JSON gives a discarded value, which fails the
    // object test below.
    const nlohmann::json doc = nlohmann::json::parse(ss.str(), nullptr, false);
    if (!doc.is_object()) {
        eng::Log::Error(kFile, ": expected a JSON object; store links are off");
        return;
    }
    auto str = [&](const nlohmann::json& o, const char* key) {
        auto it = o.find(key);
        return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    v.host = str(doc, "storeHost");
    v.packageId = str(doc, "packageId");
    if (auto it = doc.find("promotedPackages"); it != doc.end() && it->is_object())
        for (auto p = it->begin(); p != it->end(); ++p)
            if (p->is_string()) v.promoted[p.key()] = p->get<std::string>();
}

Values& Load() {
    Values& v = Cache();
    if (v.loaded) return v;
    // Clears the old values and the warned flag in place, so a reload keeps no entry that has left
    // the file.
    v = Values{};
    // Set before reading, so an absent file is not tried again on each call.
    v.loaded = true;
    ReadFile(v);
    if (auto e = Env("SCRUBLA_STORE_HOST"); !e.empty()) v.host = e;
    if (auto e = Env("SCRUBLA_STORE_PACKAGE_ID"); !e.empty()) v.packageId = e;
    return v;
}

}  // namespace

// Letters, digits, dots and hyphens only, so no path, port or user part can slip into the link;
// "a..b" is refused.
bool StoreConfig::IsPlainHost(const std::string& host) {
    if (host.empty() || host.size() > 253 || host.front() == '.' || host.back() == '.') return false;
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
    return host.find("..") == std::string::npos;
}

// Tracks whether the next character opens a segment. "com.game_1" passes; "com.1game" fails as a
// segment must open with a letter, and "com." fails because its last segment is empty.
bool StoreConfig::IsPackageId(const std::string& id) {
    if (id.empty() || id.size() > 200) return false;
    bool segmentStart = true;
    for (char c : id) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '.') {
            if (segmentStart) return false;
            segmentStart = true;
        } else if (segmentStart ? std::isalpha(u) : (std::isalnum(u) || c == '_')) {
            segmentStart = false;
        } else {
            return false;
        }
    }
    return !segmentStart;
}

std::string StoreConfig::StorePageLink() {
    Values& v = Load();
    if (v.host.empty() || v.packageId.empty()) return "";
    if (!IsPlainHost(v.host) || !IsPackageId(v.packageId)) {
        if (!v.warned) eng::Log::Error("store page: the configured host or package id is malformed; the link is off");
        v.warned = true;
        return "";
    }
    return "https://" + v.host + "/store/apps/details?id=" + v.packageId;
}

// For "lumora" this reads SCRUBLA_PROMOTED_LUMORA on each call, then the file entry under the name
// exactly as given. The check comes after the choice, so a malformed environment value yields ""
// and does not fall back to the file.
std::string StoreConfig::PromotedPackageId(const std::string& name) {
    const Values& v = Load();
    std::string id = Env("SCRUBLA_PROMOTED_" + Upper(name));
    if (id.empty())
        if (auto it = v.promoted.find(name); it != v.promoted.end()) id = it->second;
    if (id.empty()) return "";
    if (!IsPackageId(id)) {
        eng::Log::Error("promoted game \"", name, "\": the configured package id is malformed");
        return "";
    }
    return id;
}

// Only drops the flag; the file is read on the next getter call.
void StoreConfig::Reload() { Cache().loaded = false; }

}  // namespace scr
