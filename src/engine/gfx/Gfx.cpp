/*
 * Reads sprite, texture and material files and registers the loaders and the components that
 * templates name. A sprite is made in three steps: its description is parsed, its texture is found
 * or decoded, and the two are joined into a mesh. The direct loader does this in one call; the
 * background plan splits it into a worker part and a hand-over, which share their state through
 * shared pointers. When LoadSprite or LoadMaterial fails, it returns null with the reason in err,
 * naming the JSON field where one is at fault.
 */
#include "engine/gfx/Gfx.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/content/Assets.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Sprite.h"

namespace eng::gfx {

namespace {

using nlohmann::json;

// The reader's own message is kept behind a prefix. Valid JSON with an array or a number at its
// root is refused too, so callers can look fields up by name without checking the type first.
bool ReadJson(const std::string& file, json& out, std::string& err) {
    if (!ReadJsonFile(file, out, err)) {
        err = "not valid JSON: " + err;
        return false;
    }
    if (!out.is_object()) {
        err = "not a JSON object";
        return false;
    }
    return true;
}

// The content path of a file under the content folder (loaders get full paths).
std::string ContentPathOf(const std::string& file) {
    namespace fs = std::filesystem;
    // Works on the path text alone, without touching the disk. Both sides are normalised first, so
    // a stray "./" does not spoil the match: with content folder "data", "data/./art/a.png"
    // becomes "art/a.png".
    return fs::path(file)
        .lexically_normal()
        .lexically_relative(fs::path(Assets::ContentDir()).lexically_normal())
        .generic_string();
}

// Takes exactly n numbers and writes them to consecutive floats starting at out. A bad element
// stops it midway with the earlier ones already written, so callers must give up on false.
bool ReadFloats(const json& j, float* out, size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

// What a sprite file asks for, read before its texture is there.
struct SpriteDesc {
    std::string texture;  // content path
    // While true, rect is ignored and the size is taken from the texture once it is loaded.
    bool wholeTexture = true;
    Rect rect;
    Vec2 pivot{0.5f};
    float ppu = 100;
    SpriteMeshType type = SpriteMeshType::FullRect;
    bool pointFilter = false;
    std::string name;
};

bool ParseSprite(const std::string& file, SpriteDesc& d, std::string& err) {
    const std::filesystem::path p(file);
    // A picture named directly is its own description and keeps every default. Only the last
    // extension counts, so "hero.sprite.json" is read as JSON.
    if (p.extension() != ".json") {
        d.texture = ContentPathOf(file);
        d.name = p.stem().string();
        return true;
    }
    json j;
    if (!ReadJson(file, j, err)) return false;
    if (!j.contains("texture") || !j["texture"].is_string()) {
        err = "field \"texture\" (a content path) is missing";
        return false;
    }
    d.texture = j["texture"].get<std::string>();
    if (j.contains("rect")) {
        if (!ReadFloats(j["rect"], &d.rect.x, 4)) {
            err = "field \"rect\" must be [x, y, width, height]";
            return false;
        }
        d.wholeTexture = false;
    }
    if (j.contains("pivot") && !ReadFloats(j["pivot"], &d.pivot.x, 2)) {
        err = "field \"pivot\" must be [x, y]";
        return false;
    }
    if (j.contains("pixelsPerUnit")) {
        if (!j["pixelsPerUnit"].is_number() || j["pixelsPerUnit"].get<float>() <= 0) {
            err = "field \"pixelsPerUnit\" must be a number above 0";
            return false;
        }
        d.ppu = j["pixelsPerUnit"].get<float>();
    }
    if (j.contains("meshType")) {
        // A value that is not a string becomes empty text, matches neither name and ends in the
        // error below.
        const std::string t = j["meshType"].is_string() ? j["meshType"].get<std::string>() : "";
        if (t == "tight")
            d.type = SpriteMeshType::Tight;
        else if (t != "full") {
            err = "field \"meshType\" must be \"full\" or \"tight\"";
            return false;
        }
    }
    // Unlike the fields above, any other value is no error; it leaves the texture's filter as it
    // was.
    d.pointFilter = j.contains("filter") && j["filter"] == "point";
    // Two stems take off both extensions: "hero.sprite.json" gives "hero".
    d.name = p.stem().stem().string();
    return true;
}

// The sprite itself; touches nothing but the texture's pixels, so it may run on the worker.
std::shared_ptr<Sprite> BuildSprite(const SpriteDesc& d, const std::shared_ptr<Texture2D>& tex) {
    const Rect rect = d.wholeTexture ? Rect{0, 0, float(tex->width()), float(tex->height())} : d.rect;
    auto s = Sprite::Create(tex, rect, d.pivot, d.ppu, d.type);
    s->name = d.name;
    return s;
}

std::shared_ptr<Sprite> LoadSprite(const std::string& file, std::string& err) {
    SpriteDesc d;
    if (!ParseSprite(file, d, err)) return nullptr;
    std::string why;
    auto tex = Assets::Load<Texture2D>(d.texture, &why);
    if (!tex) {
        // When the sprite was asked for by its picture, there is no field to blame, so the
        // texture's message stands alone.
        err = std::filesystem::path(file).extension() == ".json" ? "field \"texture\": " + why : why;
        return nullptr;
    }
    // The filter belongs to the texture, not the sprite, so whatever else draws with this texture
    // object gets it too.
    if (d.pointFilter) tex->filterMode = FilterMode::Point;
    return BuildSprite(d, tex);
}

// Read ahead: the file is read here, the picture decoded and the mesh built on the worker,
// and only the hand-over (the texture cached, its filter set) is left for the main thread.
Assets::BackgroundRead PlanSprite(const std::string& file, std::string& err) {
    // Shared, because the worker's part and the hand-over are separate closures that both outlive
    // this call.
    auto d = std::make_shared<SpriteDesc>();
    if (!ParseSprite(file, *d, err)) return {};
    struct Result {
        std::shared_ptr<Texture2D> tex;
        bool decoded = false;
        std::shared_ptr<Sprite> sprite;
    };
    auto r = std::make_shared<Result>();
    // The cache is asked here, before the worker starts. A hit skips decoding, and the worker then
    // only builds the mesh.
    r->tex = std::static_pointer_cast<Texture2D>(Assets::Cached(typeid(Texture2D), d->texture));
    const std::string texFile = r->tex ? std::string() : Assets::Resolve(d->texture);
    // Neither cached nor resolvable to a file: the empty plan leaves nothing to run in the
    // background.
    if (!r->tex && texFile.empty()) return {};
    return {[d, r, texFile] {
                if (!r->tex) {
                    std::string why;
                    r->tex = Texture2D::LoadPNG(texFile, &why);
                    r->decoded = r->tex != nullptr;
                }
                if (r->tex) r->sprite = BuildSprite(*d, r->tex);
            },
            [d, r](std::string&) -> std::shared_ptr<void> {
                // A failed decode shows up here as a missing sprite, and nothing is cached.
                if (!r->sprite) return nullptr;
                // Only a picture decoded by this plan is handed to the cache; one found there
                // earlier is already in it.
                if (r->decoded) Assets::Adopt(typeid(Texture2D), d->texture, r->tex);
                if (d->pointFilter) r->tex->filterMode = FilterMode::Point;
                return r->sprite;
            }};
}

Assets::BackgroundRead PlanTexture(const std::string& file, std::string&) {
    // A shared slot for the texture pointer: the worker fills it and the hand-over reads it. After
    // a failed decode it holds null, which is then the result.
    auto tex = std::make_shared<std::shared_ptr<Texture2D>>();
    return {[tex, file] {
                std::string why;
                *tex = Texture2D::LoadPNG(file, &why);
            },
            [tex](std::string&) -> std::shared_ptr<void> { return *tex; }};
}

std::shared_ptr<Material> LoadMaterial(const std::string& file, std::string& err) {
    json j;
    if (!ReadJson(file, j, err)) return nullptr;
    if (!j.contains("shader") || !j["shader"].is_string()) {
        err = "field \"shader\" must be a shader name, got " +
              (j.contains("shader") ? DescribeJson(j["shader"]) : "nothing");
        return nullptr;
    }
    // A group may be absent, but one that is present must be an object. This is settled before the
    // material is made.
    for (const char* group : {"floats", "colors", "vectors", "textures"})
        if (j.contains(group) && !j[group].is_object()) {
            err =
                std::string("field \"") + group + "\" must be an object of named values, got " + DescribeJson(j[group]);
            return nullptr;
        }
    const std::string shaderName = j["shader"].get<std::string>();
    Shader* shader = Shader::Find(shaderName);
    if (!shader) {
        err = "field \"shader\": no shader named \"" + shaderName + "\"";
        return nullptr;
    }
    auto m = std::make_shared<Material>(shader);
    // As with sprites, both extensions go: "ink.mat.json" gives "ink".
    m->name = std::filesystem::path(file).stem().stem().string();
    if (j.contains("floats") && j["floats"].is_object())
        for (auto& [k, v] : j["floats"].items()) {
            if (!v.is_number()) {
                err = "field \"floats." + k + "\" must be a number";
                return nullptr;
            }
            m->SetFloat(Shader::PropertyToID(k), v.get<float>());
        }
    // Both groups end up as four-float vectors and differ only in the error text. A colour needs
    // its alpha, since three numbers are refused.
    for (const char* group : {"colors", "vectors"})
        if (j.contains(group) && j[group].is_object())
            for (auto& [k, v] : j[group].items()) {
                Vec4 c(0);
                if (!ReadFloats(v, &c.x, 4)) {
                    err = std::string("field \"") + group + "." + k + "\" must be [x, y, z, w]";
                    return nullptr;
                }
                m->SetVector(Shader::PropertyToID(k), c);
            }
    if (j.contains("textures") && j["textures"].is_object())
        for (auto& [k, v] : j["textures"].items()) {
            std::string why;
            auto tex = v.is_string() ? Assets::Load<Texture2D>(v.get<std::string>(), &why) : nullptr;
            if (!tex) {
                // The reason is empty when the value was not a string, because no load was tried.
                err = "field \"textures." + k + "\": " + (why.empty() ? "must be a content path" : why);
                return nullptr;
            }
            m->SetTexture(Shader::PropertyToID(k), tex);
        }
    return m;
}

}  // namespace

void Init() {
    static bool done = false;
    if (done) return;
    done = true;
    Shader::Find("sprite");  // registers the built-in shaders
    Assets::RegisterLoader<Texture2D>(
        [](const std::string& file, std::string& err) { return Texture2D::LoadPNG(file, &err); });
    Assets::RegisterLoader<Sprite>(LoadSprite);
    // Textures and sprites also get a background loader; materials have only the direct one.
    Assets::RegisterBackgroundLoader(typeid(Texture2D), PlanTexture);
    Assets::RegisterBackgroundLoader(typeid(Sprite), PlanSprite);
    Assets::RegisterLoader<Material>(LoadMaterial);
    // The strings are the names templates use, so changing one breaks the templates that name it.
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
    ComponentRegistry::Register<MeshFilter>("MeshFilter");
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
}

}  // namespace eng::gfx
