/*
 * Looks up named settings as text and checks them as account values or numbers. Get asks the
 * overrides, then the environment, then the file, which is loaded only when a lookup gets that
 * far. Account, Number and Text build on Get and decide what a missing or malformed value becomes.
 * One mutex guards the overrides and the file's values.
 */
#include "sdk/settings/ServiceSettings.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/persist/DataDirectory.h"
#include "engine/persist/PrivateFile.h"

namespace sdk::settings {

namespace {
// A settings file is a few dozen lines.
constexpr size_t kMaxFileBytes = 64 << 10;
std::mutex mutex;
bool loaded = false;
std::map<std::string, std::string> fileValues;
std::map<std::string, std::string> overrides;

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// The caller must hold mutex. The loaded flag is set before reading, so a missing or refused file
// is not tried again until Reload.
void LoadFileLocked() {
    if (loaded) return;
    loaded = true;
    fileValues.clear();
    std::string text, why;
    const auto read = eng::ReadRegularFile(FilePath(), kMaxFileBytes, text, why);
    if (read == eng::ReadResult::Refused)
        eng::Log::Error("services.conf: ", FilePath(), " cannot be read (", why, "); the services use their defaults");
    if (read != eng::ReadResult::Ok) return;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        const size_t eq = t.find('=');
        if (eq == std::string::npos || Trim(t.substr(0, eq)).empty()) {
            eng::Log::Error("services.conf line ", number, ": expected name = value");
            continue;
        }
        // Only the first '=' splits the line, so "a = b=c" stores "b=c" under a. A repeated name
        // keeps its last value, and a '#' after the value stays part of it.
        fileValues[Trim(t.substr(0, eq))] = Trim(t.substr(eq + 1));
    }
}

std::string EnvName(const std::string& name) {
    std::string env = "SCRUBLA_";
    for (char c : name) env += char(std::toupper(static_cast<unsigned char>(c)));
    return env;
}
}  // namespace

std::string FilePath() { return eng::DataDirectory::Get() + "/services.conf"; }

std::optional<std::string> Get(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = overrides.find(name); it != overrides.end()) return it->second;
    // A variable that is set but empty still counts as found and hides the file's value.
    if (const char* env = std::getenv(EnvName(name).c_str())) return std::string(env);
    LoadFileLocked();
    if (auto it = fileValues.find(name); it != fileValues.end()) return it->second;
    return std::nullopt;
}

bool HasForm(const std::string& v, Form form) {
    auto all = [&](auto pred) {
        for (char c : v)
            if (!pred(static_cast<unsigned char>(c))) return false;
        return true;
    };
    switch (form) {
        case Form::SdkKey:
            return v.size() == 86 && all([](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
        case Form::UnitId:
            return v.size() == 16 && all([](unsigned char c) { return std::isdigit(c) || (c >= 'a' && c <= 'f'); });
        case Form::Token:
            return v.size() == 6 && all([](unsigned char c) { return std::isdigit(c) || (c >= 'a' && c <= 'z'); });
        case Form::PackageId: {
            // At least one dot is required, with none at either end and no two in a row:
            // "org.example.game" passes, "game" and "org..game" fail.
            if (v.empty() || v.size() > 255 || v.front() == '.' || v.back() == '.' ||
                v.find("..") != std::string::npos || v.find('.') == std::string::npos)
                return false;
            return all([](unsigned char c) { return std::isalnum(c) || c == '.' || c == '_'; });
        }
    }
    return false;
}

std::optional<std::string> Account(const std::string& name, Form form, bool quietIfMissing) {
    auto v = Get(name);
    // An empty value counts as absent, so a blank entry in the file turns a service off without a
    // wrong form error.
    if (!v || v->empty()) {
        if (!quietIfMissing) eng::Log::Info("setting ", name, " is not set; the service that needs it stays off");
        return std::nullopt;
    }
    if (!HasForm(*v, form)) {
        eng::Log::Error("setting ", name, " has the wrong form; the service that needs it stays off");
        return std::nullopt;
    }
    return v;
}

double Number(const std::string& name, double fallback, double min, double max) {
    auto v = Get(name);
    if (!v || v->empty()) return fallback;
    char* end = nullptr;
    const double d = std::strtod(v->c_str(), &end);
    // Text with anything after the number, such as "12s", is refused. The isfinite test is needed
    // for NaN, which would pass both range comparisons; min and max themselves are accepted.
    if (end == v->c_str() || *end != '\0' || !std::isfinite(d) || d < min || d > max) {
        eng::Log::Warning("setting ", name, " must be a number from ", min, " to ", max, "; using ", fallback);
        return fallback;
    }
    return d;
}

std::string Text(const std::string& name, const std::string& fallback) {
    auto v = Get(name);
    // Unlike Number, this returns a value that is set but empty as it is; the fallback serves only
    // when Get finds nothing.
    return v ? *v : fallback;
}

void Reload() {
    std::lock_guard<std::mutex> lock(mutex);
    // The old file values are cleared by the next load; overrides are not touched.
    loaded = false;
}

void SetOverride(const std::string& name, std::optional<std::string> value) {
    std::lock_guard<std::mutex> lock(mutex);
    // Only nullopt removes an override. An empty string is stored and still hides the environment
    // and the file.
    if (value)
        overrides[name] = *value;
    else
        overrides.erase(name);
}

void ClearOverrides() {
    std::lock_guard<std::mutex> lock(mutex);
    overrides.clear();
}

}  // namespace sdk::settings
