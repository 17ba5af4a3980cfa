/*
 * Loads eraser skins and the pool that lists them from JSON, and finds a skin by its id. Both
 * loaders read through ReadJson and report through `err`, but they differ in strictness: a skin is
 * refused whole at its first problem, while a pool fails only when its own file or list is
 * unusable and otherwise skips bad entries.
 */
#include "erase/EraserProperty.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <tuple>

#include "engine/content/Assets.h"
#include "engine/content/JsonFieldReader.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

namespace scr {
namespace {

// An array or a bare number is valid JSON but has no fields, so it is refused here, before a
// loader looks up keys in it.
bool ReadJson(const std::string& file, nlohmann::json& out, std::string& err) {
    if (!eng::ReadJsonFile(file, out, err)) return false;
    if (!out.is_object()) {
        err = "not a JSON object";
        return false;
    }
    return true;
}

}  // namespace

// The names given here are the keys a skin file may use; LoadFile refuses a file with any other
// key, so a new field has to be added here too.
void EraserProperty::Reflect(eng::FieldVisitor& f) {
    f.Field("id", id);
    f.Field("spriteDisplay", spriteDisplay);
    f.Field("spriteMask", spriteMask);
    f.Field("scale", scale);
    f.Field("detectPointRadius", detectPointRadius);
}

std::shared_ptr<EraserProperty> EraserProperty::LoadFile(const std::string& file, std::string& err) {
    nlohmann::json doc;
    if (!ReadJson(file, doc, err)) return nullptr;
    auto p = std::make_shared<EraserProperty>();
    eng::JsonFieldReader r(doc);
    p->Reflect(r);
    if (!r.ok()) {
        err = "field \"" + r.errorField() + "\": " + r.error();
        return nullptr;
    }
    // Must come after Reflect, which asks for the known keys. A misspelt key such as "scael" is
    // refused here rather than ignored.
    if (auto unused = r.UnusedKeys(); !unused.empty()) {
        err = "field \"" + unused.front() + "\": no such field on EraserProperty";
        return nullptr;
    }
    for (const auto& [name, sprite] : {std::pair{"spriteDisplay", p->spriteDisplay}, {"spriteMask", p->spriteMask}})
        if (!sprite) {
            err = std::string("field \"") + name + "\": missing sprite";
            return nullptr;
        }
    // A skin of scale or radius 0 clears nothing, a huge one clears everything: either makes
    // every level unwinnable.
    for (const auto& [name, value, lo, hi] :
         {std::tuple{"scale", p->scale, EraserProperty::kMinScale, EraserProperty::kMaxScale},
          {"detectPointRadius", p->detectPointRadius, EraserProperty::kMinRadius, EraserProperty::kMaxRadius}})
        if (!(value >= lo && value <= hi)) {
            // The test above is a negated "inside", so NaN, which fails both comparisons, ends up
            // here too. The limits themselves are accepted: a scale of 0.05 or 2 passes.
            std::ostringstream why;
            why << "field \"" << name << "\": " << value << " is out of range (" << lo << " to " << hi << ")";
            err = why.str();
            return nullptr;
        }
    return p;
}

std::shared_ptr<EraserProperty> EraserPropertyPool::Get(const std::string& id) const {
    for (const auto& p : eraserProperties)
        if (p && p->id == id) return p;
    return nullptr;
}

std::shared_ptr<EraserPropertyPool> EraserPropertyPool::LoadFile(const std::string& file, std::string& err) {
    nlohmann::json doc;
    if (!ReadJson(file, doc, err)) return nullptr;
    // An empty array is accepted and gives an empty pool, whose Get returns null for every id.
    auto list = doc.find("eraserProperties");
    if (list == doc.end() || !list->is_array()) {
        err = "field \"eraserProperties\": expected an array of skin paths";
        return nullptr;
    }
    auto pool = std::make_shared<EraserPropertyPool>();
    for (size_t i = 0; i < list->size(); ++i) {
        const auto& entry = (*list)[i];
        if (!entry.is_string()) {
            eng::Log::Error("eraser pool ", file, ": eraserProperties[", i, "]: expected a skin path, got ",
                            eng::DescribeJson(entry));
            continue;
        }
        // Kept apart from `err`, so that a failed entry does not look like a failed pool to the
        // caller.
        std::string why;
        auto p = eng::Assets::Load<EraserProperty>(entry.get<std::string>(), &why);
        if (!p) {
            eng::Log::Error("eraser pool ", file, ": eraserProperties[", i, "] \"", entry.get<std::string>(),
                            "\": ", why);
            continue;
        }
        // Skipped entries leave no gap: if the second of three fails, the third becomes element 1,
        // so positions in the pool need not match those in the file.
        pool->eraserProperties.push_back(std::move(p));
    }
    return pool;
}

}  // namespace scr
