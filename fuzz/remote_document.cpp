// The remote document: any text either reads as values of the kinds a document may hold or
// is refused with a reason; every value converts without surprise; and what the game takes
// from it stays in the ranges the game plays with.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Harness.h"
#include "sdk/remote_config/RemoteConfigService.h"
#include "services/RemoteConfig.h"

namespace rc = sdk::remote_config;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzz::InitModules();
    (void)ready;
    fuzz::Quiet quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    std::string why;
    auto values = rc::RemoteConfigStore::ParseDocument(text, &problems, &why);
    if (!values) {
        if (why.empty()) fuzz::Broken("a document refused without a reason");
        return 0;
    }
    if (problems.size() > rc::RemoteConfigStore::kMaxDocumentProblems + 1)
        fuzz::Broken("the document's problems are not capped");
    for (const auto& [key, value] : *values) {
        const rc::ConfigValue v(value);
        if (!v.AsString()) fuzz::Broken("value \"" + key + "\" has no text form");
        const auto whole = v.AsLong();
        const auto number = v.AsDouble();
        if (whole && number && std::isfinite(*number) && std::fabs(*number) < 1e15 && double(*whole) != *number)
            fuzz::Broken("value \"" + key + "\" reads as two different numbers");
    }
    // The game's side, on a service of its own for each input.
    auto service = std::make_unique<rc::ScriptedRemoteConfig>();
    service->SetDefaults({{"ads_interval", 20.0}, {"ads_level", int64_t(5)}, {"levelRateData", std::string("10|30")}});
    service->FetchSucceeded(*values, 0, problems);
    service->ActivateAsync();
    rc::SetService(std::move(service));
    scr::RemoteConfig::values() = {};
    scr::RemoteConfig::ReadFetchedValues();
    const scr::RemoteValues& in = scr::RemoteConfig::values();
    if (!(in.interstitialAds_Interval >= 0 && in.interstitialAds_Interval <= scr::RemoteConfig::kMaxIntervalSeconds))
        fuzz::Broken("an interval out of range is in force: " + std::to_string(in.interstitialAds_Interval));
    if (in.forceAds_LevelStart < 0) fuzz::Broken("a negative start level is in force");
    // The log escapes control bytes (four characters each), so a shortened text may take
    // four times its length there; what matters is that the line is bounded.
    for (const auto& line : quiet.lines())
        if (line.text.size() > 4 * (scr::RemoteConfig::kLoggedTextLength + 40) + 200)
            fuzz::Broken("a log line of " + std::to_string(line.text.size()) + " characters");
    rc::SetService(nullptr);
    return 0;
}
