#pragma once
// CPU-side textures. Pixels stay in memory so headless runs and tests can read them, and so a
// glyph page can be filled incrementally; the device uploads only the rows marked dirty.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class TextureFormat : uint8_t { RGBA8, R8 };

class Texture {
public:
    Texture(int width, int height, TextureFormat format, std::string name = {});
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return _width; }
    int Height() const { return _height; }
    TextureFormat Format() const { return _format; }
    int BytesPerPixel() const { return _format == TextureFormat::RGBA8 ? 4 : 1; }
    const std::string& Name() const { return _name; }
    // Unique for the run; draw items compare and sort by it.
    uint32_t Id() const { return _id; }

    // Row 0 is the bottom of the image (v = 0), matching the engine's y-up convention.
    std::vector<uint8_t>& Pixels() { return _pixels; }
    const std::vector<uint8_t>& Pixels() const { return _pixels; }
    // Marks rows [y0, y1) for upload.
    void MarkDirty(int y0, int y1);
    void MarkAllDirty() { MarkDirty(0, _height); }
    bool IsDirty() const { return _dirtyEnd > _dirtyBegin; }
    int DirtyBegin() const { return _dirtyBegin; }
    int DirtyEnd() const { return _dirtyEnd; }
    void ClearDirty() { _dirtyBegin = _dirtyEnd = 0; }
    // Rows [0, LiveRows()) hold what is drawn from this texture; the rows above are never sampled,
    // so a device may leave them undefined instead of uploading them. The whole texture unless the
    // owner says less (an atlas page says how far its pictures reach).
    int LiveRows() const { return _liveRows < 0 ? _height : _liveRows; }
    void SetLiveRows(int rows) { _liveRows = rows < 0 ? -1 : (rows > _height ? _height : rows); }

    // Owned by the render device (a GL texture name); 0 before the first upload. The epoch names
    // the device that made it, so a handle from a lost context is never used by the next one.
    uint32_t deviceHandle = 0;
    uint32_t deviceEpoch = 0;

private:
    int _width, _height;
    TextureFormat _format;
    std::string _name;
    uint32_t _id;
    std::vector<uint8_t> _pixels;
    int _dirtyBegin = 0, _dirtyEnd = 0;
    int _liveRows = -1;
};

using TexturePtr = std::shared_ptr<Texture>;

namespace Textures {
// Decodes a PNG read through the assets layer into straight RGBA8, then premultiplies it and flips
// it so row 0 is the bottom. Empty on failure (logged with the path).
TexturePtr LoadPng(std::string_view path);
// Same, from bytes already in memory; `what` names the source in error messages.
TexturePtr DecodePng(const std::vector<uint8_t>& bytes, std::string_view what);
// Multiplies colour by alpha in place (RGBA8 rows).
void Premultiply(uint8_t* rgba, size_t pixelCount);
// A 1x1 opaque white texture: the texture of untextured geometry.
const TexturePtr& White();
}  // namespace Textures

}  // namespace Engine
