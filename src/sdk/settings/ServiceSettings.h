// Settings of the outside services: account values (keys, placement ids, tokens) and
// tester switches (ad fill, latency, failures, URLs).
//
//     auto key = sdk::settings::Account("ad_sdk_key", sdk::settings::Form::SdkKey);
//     if (!key) { /* the service stays off */ }
//     double fill = sdk::settings::Number("ads_fill", 1.0, 0.0, 1.0);
//
// Values come from the environment (SCRUBLA_ + the name in capitals, e.g. SCRUBLA_ADS_FILL)
// or else from "services.conf" in the data folder: one `name = value` a line, `#` starts a
// comment line. The file is read once (Reload after changing it or the data folder).
// Traps: account values are never logged, not even when wrong; a wrong form gives one
// error line that names the setting. A number out of range or unreadable gives one warning
// and the default.
#pragma once

#include <optional>
#include <string>

namespace sdk::settings {

enum class Form {
    SdkKey,     // 86 letters, digits, '-' or '_'
    UnitId,     // 16 lowercase hexadecimal digits
    Token,      // 6 lowercase letters or digits
    PackageId,  // reverse-domain store id such as org.example.game
};

// Raw text of a setting, or nullopt when neither the environment nor the file has it.
std::optional<std::string> Get(const std::string& name);
// An account value of the given form; nullopt (and one error line for a wrong form, one
// information line when `quietIfMissing` is false and it is absent).
std::optional<std::string> Account(const std::string& name, Form form, bool quietIfMissing = false);
bool HasForm(const std::string& value, Form form);
double Number(const std::string& name, double fallback, double min, double max);
std::string Text(const std::string& name, const std::string& fallback = "");

// Reads the file again on the next Get; tests and a --data-dir change call it.
void Reload();
// Tests: values that win over the environment and the file ("" removes one).
void SetOverride(const std::string& name, std::optional<std::string> value);
void ClearOverrides();
// Full path of the settings file.
std::string FilePath();

}  // namespace sdk::settings
