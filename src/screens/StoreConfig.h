// StoreConfig: the store addresses the screens open, read from the build's content
// (config/store.json) with the environment taking precedence:
//     {"storeHost": "...", "packageId": "...", "promotedPackages": {"lumora": "...", "vantiq":
//     "..."}} SCRUBLA_STORE_HOST, SCRUBLA_STORE_PACKAGE_ID, SCRUBLA_PROMOTED_LUMORA, ...
// These are account values: nothing here is built in, and none of them is logged.
//     std::string link = scr::StoreConfig::StorePageLink();  // "" when not configured
// StorePageLink is "https://<host>/store/apps/details?id=<package>". A host or package id
// that is not plainly a host name / a dotted package name is refused with one error line
// (so a config file cannot steer what the system opener is handed). The file is read once
// per run; Reload() reads it again (tests, after changing the content folder).
#pragma once

#include <string>

namespace scr {

struct StoreConfig {
    static std::string StorePageLink();
    // The package id of a promoted game by its short name ("lumora"), or "".
    static std::string PromotedPackageId(const std::string& name);
    static void Reload();

    static bool IsPlainHost(const std::string& host);
    static bool IsPackageId(const std::string& id);
};

}  // namespace scr
