/*
 * Reads a file through a string stream into a new TextAsset.
 */
#include "engine/core/TextAsset.h"

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace eng {

std::shared_ptr<TextAsset> TextAsset::Load(const std::string& path, std::string* err) {
    // Binary mode keeps line endings as stored.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (err)
            *err = "cannot read " + path;
        else
            Log::Error("cannot read text asset ", path);
        return nullptr;
    }
    std::ostringstream s;
    // An empty file sets failbit on s, but str() still gives "", so the result is a valid asset.
    s << in.rdbuf();
    auto asset = std::make_shared<TextAsset>();
    asset->path = path;
    asset->text = s.str();
    return asset;
}

}  // namespace eng
