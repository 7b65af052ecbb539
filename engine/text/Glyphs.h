#pragma once
// The glyph cache behind text layout: face metrics and rasterised glyphs per pixel size.
#include <cstdint>
#include <memory>

#include "core/Math.h"
#include "render/Texture.h"

namespace Engine::Glyphs {

struct Metrics {
    float ascent = 0, descent = 0, lineHeight = 0;  // pixels at the requested size; descent >= 0
};

struct Glyph {
    float advance = 0;                  // pixels
    int width = 0, height = 0;          // bitmap size in pixels (0 for blanks)
    float bearingX = 0, bearingY = 0;   // left edge and top edge relative to the pen on the baseline
    std::shared_ptr<Texture> page;
    Vec4 uv;
    bool missing = false;               // the face has no glyph for it
};

// True when a real face serves the metrics (false: the fixed-advance stub is in use).
bool UseFace();
Metrics MetricsAt(int pixelSize);
// Null when there is no face; the glyph stays valid for the run.
const Glyph* GlyphAt(int pixelSize, uint32_t codepoint);

}  // namespace Engine::Glyphs
