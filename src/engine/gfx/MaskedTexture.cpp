/*
 * Keeps a copy of an RGBA8 picture with its alpha lowered by a mask, recomputing only texels that
 * may have changed. Update derives that rectangle from the inputs' identity, size and versions,
 * records what it saw, then lets Refresh write the pixels.
 */
#include "engine/gfx/MaskedTexture.h"

#include "engine/gfx/Sampling.h"

namespace eng {

const std::shared_ptr<Texture2D>& MaskedTexture::Update(const std::shared_ptr<Texture>& source,
                                                        const std::shared_ptr<Texture>& mask) {
    lastRefresh_ = {};
    // Unusable input drops the copy and returns a null pointer; the next usable call then rebuilds
    // it whole.
    if (!source || source->format() != TextureFormat::RGBA8 || source->empty() || !mask) {
        display_.reset();
        return display_;
    }
    // The address alone could match a new object placed where a dead one lay; the weak pointer
    // rules that out.
    const bool sameSource = source_.lock() == source && sourcePtr_ == source.get();
    const bool sameMask = mask_.lock() == mask && maskPtr_ == mask.get();
    const bool sizeOk = display_ && display_->width() == source->width() && display_->height() == source->height();
    IntRect dirty;
    if (!sameSource || !sameMask || !sizeOk) {
        if (!sizeOk) display_ = std::make_shared<Texture2D>(source->width(), source->height());
        dirty = display_->fullRect();
    } else {
        dirty = source->DirtySince(sourceVersion_);
        const IntRect m = mask->DirtySince(maskVersion_);
        if (!m.empty()) {
            // Mask texels feed bilinear reads up to one texel away; map that area to
            // source texels whose centres read it.
            const float sx = float(source->width()) / float(std::max(1, mask->width()));
            const float sy = float(source->height()) / float(std::max(1, mask->height()));
            // With a source twice as wide as the mask, dirty mask columns 10 to 12 (end excluded)
            // give source columns 18 to 27.
            IntRect r{int(std::floor((m.xMin - 1) * sx)), int(std::floor((m.yMin - 1) * sy)),
                      int(std::ceil((m.xMax + 1) * sx)) + 1, int(std::ceil((m.yMax + 1) * sy)) + 1};
            dirty = dirty.Union(r.Intersect(display_->fullRect()));
        }
    }
    source_ = source;
    mask_ = mask;
    sourcePtr_ = source.get();
    maskPtr_ = mask.get();
    // Must follow the DirtySince calls, which need the old versions.
    sourceVersion_ = source->version();
    maskVersion_ = mask->version();
    display_->filterMode = source->filterMode;
    if (!dirty.empty()) Refresh(dirty);
    return display_;
}

// Update has just stored both inputs and its caller still holds them, so the locks succeed.
void MaskedTexture::Refresh(const IntRect& r) {
    const auto src = source_.lock();
    const auto mask = mask_.lock();
    const raster::Sampler ms = raster::Sampler::Of(mask.get());
    const int w = src->width();
    const float iw = 1.0f / float(w), ih = 1.0f / float(src->height());
    const uint8_t* s = src->data();
    uint8_t* d = display_->data();
    for (int y = r.yMin; y < r.yMax; ++y) {
        const float v = (float(y) + 0.5f) * ih;
        for (int x = r.xMin; x < r.xMax; ++x) {
            const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
            const float m =
                ms.valid() ? raster::SampleChannel<FilterMode::Bilinear>(ms, (float(x) + 0.5f) * iw, v, 0) : 0;
            d[i] = s[i];
            d[i + 1] = s[i + 1];
            d[i + 2] = s[i + 2];
            // Adding 0.5 rounds to nearest: alpha 255 under mask 0.5 gives 128.
            d[i + 3] = uint8_t(float(s[i + 3]) * (1.0f - m) + 0.5f);
        }
    }
    display_->MarkDirty(r);
    lastRefresh_ = r;
}

}  // namespace eng
