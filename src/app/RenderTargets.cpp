/*
 * Gathers the erase textures that hold pixels into one named, sorted list, which is then either
 * hashed or written as PNG files. Both uses go through LiveRenderTargets, so the digest and the
 * picture of a target start from the same name. The list holds bare pointers to textures that the
 * controllers and masks keep, so it is to be used at once and not stored across frames.
 */
#include "app/RenderTargets.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "erase/ErasingController.h"
#include "erase/RendererMask.h"
#include "screens/ObjectPath.h"

namespace scr {

std::vector<LiveTarget> LiveRenderTargets() {
    std::vector<LiveTarget> out;
    const auto controllers = eng::FindObjectsOfType<ErasingController>(true);
    for (const ErasingController* c : controllers) {
        const auto& brush = c->BrushRenderTexture();
        if (!brush || brush->empty()) continue;
        out.push_back({controllers.size() == 1 ? "brush" : "brush:" + ObjectPath(c->gameObject()), brush.get()});
    }
    for (const RendererMask* m : eng::FindObjectsOfType<RendererMask>(true)) {
        const auto& state = m->MaskTextureState();
        if (!state || !state->texture || state->texture->empty()) continue;
        out.push_back({ObjectPath(m->gameObject()), state->texture.get()});
    }
    // A stable sort leaves targets of equal name in the order they were found, which decides who
    // gets the suffix: two called "Cloud" become "Cloud" and "Cloud#2".
    std::stable_sort(out.begin(), out.end(), [](const LiveTarget& a, const LiveTarget& b) { return a.name < b.name; });
    // Two masks on objects of one name stay apart.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = 0, n = 2; j < i; ++j)
            if (out[j].name == out[i].name) out[i].name += "#" + std::to_string(n++);
    return out;
}

std::vector<eng::TargetDigest> DigestRenderTargets() {
    std::vector<eng::TargetDigest> out;
    for (const LiveTarget& t : LiveRenderTargets()) {
        const size_t bytes = static_cast<size_t>(t.texture->width()) * t.texture->height() * t.texture->bytesPerTexel();
        out.push_back({t.name, t.texture->width(), t.texture->height(), eng::HashBytes(t.texture->data(), bytes)});
    }
    return out;
}

int WriteRenderTargets(const std::string& dir, const std::string& prefix) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    int written = 0;
    for (const LiveTarget& t : LiveRenderTargets()) {
        std::string file = t.name;
        // A slash would name a subfolder; "brush:Level_03/Cloud" becomes "brush.Level_03.Cloud".
        std::replace_if(
            file.begin(), file.end(), [](char c) { return c == '/' || c == ':' || c == ' ' || c == '#'; }, '.');
        const std::string path = (std::filesystem::path(dir) / (prefix + file + ".png")).string();
        const int n = t.texture->bytesPerTexel();
        const int stride = t.texture->width() * n;
        // Texture rows are stored bottom first; a negative stride writes the top first.
        const uint8_t* top = t.texture->data() + static_cast<size_t>(stride) * (t.texture->height() - 1);
        // A 4 x 3 single-channel target has a stride of 4: the rows are read from bytes 8, 4 and
        // 0.
        if (!stbi_write_png(path.c_str(), t.texture->width(), t.texture->height(), n, top, -stride)) {
            eng::Log::Error("render targets: cannot write ", path);
            // Files written before the failure stay in the folder.
            return -1;
        }
        ++written;
    }
    eng::Log::Info("render targets: ", written, " written into ", dir);
    return written;
}

}  // namespace scr
