/*
 * Saves a frame of four-byte RGBA pixels as a PNG, top row first whichever way up it is stored,
 * and logs a failure.
 */
#include "engine/platform/Frame.h"

#include <stb/stb_image_write.h>

#include "engine/core/Log.h"

namespace eng {

bool WriteFramePNG(const std::string& path, const FrameView& f) {
    if (!f.valid()) {
        Log::Error("screenshot ", path, ": there is no frame to write");
        return false;
    }
    const int stride = f.width * 4;
    // A negative stride walks a bottom-up picture from its top row.
    const uint8_t* first =
        f.bottomUp ? f.rgba + static_cast<size_t>(stride) * static_cast<size_t>(f.height - 1) : f.rgba;
    // A bottom-up 540x960 frame has a stride of 2160 and starts at byte 2160 * 959.
    const int ok = stbi_write_png(path.c_str(), f.width, f.height, 4, first, f.bottomUp ? -stride : stride);
    if (!ok) Log::Error("screenshot ", path, ": cannot write the file");
    return ok != 0;
}

}  // namespace eng
