/*
 * Keeps pixel buffers in main memory and turns PNG bytes into them. LoadPng reads a file and hands
 * its bytes to DecodePng, which decodes to four channels, flips the rows and premultiplies. A
 * texture starts zeroed and wholly dirty, so freshly decoded pixels need no further marking; later
 * writes through Pixels() record nothing and must be reported with MarkDirty.
 */
#include "render/Texture.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <stb_image.h>

#include "log/Log.h"
#include "render/AssetBytes.h"
#include "render/RendererInternal.h"

namespace Engine {

namespace {
// Atlas pages are made on the loading thread while the window opens.
std::atomic<uint32_t> g_nextTextureId{1};
}

Texture::Texture(int width, int height, TextureFormat format, std::string name)
    : _width(std::max(width, 1)), _height(std::max(height, 1)), _format(format), _name(std::move(name)),
      _id(g_nextTextureId++) {
    _pixels.assign(size_t(_width) * size_t(_height) * size_t(BytesPerPixel()), 0);
    MarkAllDirty();
}

Texture::~Texture() {
    // The handle is released only while the device that made it is live; after a lost context the
    // same number could name another texture.
    if (deviceHandle && deviceEpoch == RenderInternal::liveDeviceEpoch && RenderInternal::releaseDeviceTexture)
        RenderInternal::releaseDeviceTexture(deviceHandle);
}

void Texture::MarkDirty(int y0, int y1) {
    y0 = std::clamp(y0, 0, _height);
    y1 = std::clamp(y1, 0, _height);
    if (y1 <= y0) return;
    // A clean texture has the range 0 to 0, so merging would drag the start to row 0. Otherwise
    // one span covers everything: rows 2-4 and then 10-12 give 2-12.
    if (!IsDirty()) { _dirtyBegin = y0; _dirtyEnd = y1; return; }
    _dirtyBegin = std::min(_dirtyBegin, y0);
    _dirtyEnd = std::max(_dirtyEnd, y1);
}

namespace Textures {

void Premultiply(uint8_t* p, size_t count) {
    for (size_t i = 0; i < count; ++i, p += 4) {
        // Colour 200 at alpha 128 becomes (25600 + 127) / 255 = 100.
        unsigned a = p[3];
        // Rounded division by 255: exact for 0 and 255, so opaque art keeps its colours.
        p[0] = uint8_t((p[0] * a + 127) / 255);
        p[1] = uint8_t((p[1] * a + 127) / 255);
        p[2] = uint8_t((p[2] * a + 127) / 255);
    }
}

TexturePtr DecodePng(const std::vector<uint8_t>& bytes, std::string_view what) {
    // stb takes the length as an int, so larger sizes are refused before the cast.
    if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) {
        Log::Error("图片 {}: 文件为空或过大", what);
        return nullptr;
    }
    int w = 0, h = 0, n = 0;
    // The final 4 forces RGBA output; n only reports the file's own channel count.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 4);
    if (!data) {
        Log::Error("图片 {}: 无法解码 PNG ({})", what, stbi_failure_reason() ? stbi_failure_reason() : "?");
        return nullptr;
    }
    auto tex = std::make_shared<Texture>(w, h, TextureFormat::RGBA8, std::string(what));
    const size_t row = size_t(w) * 4;
    auto& px = tex->Pixels();
    for (int y = 0; y < h; ++y)  // flip: row 0 of the texture is the image's bottom row
        std::memcpy(px.data() + size_t(y) * row, data + size_t(h - 1 - y) * row, row);
    stbi_image_free(data);
    Premultiply(px.data(), size_t(w) * size_t(h));
    return tex;
}

TexturePtr LoadPng(std::string_view path) {
    auto bytes = RenderFiles::Read(path);
    if (!bytes) {
        Log::Error("图片 {}: 文件无法读取", path);
        return nullptr;
    }
    return DecodePng(*bytes, path);
}

const TexturePtr& White() {
    static TexturePtr white = [] {
        auto t = std::make_shared<Texture>(1, 1, TextureFormat::RGBA8, "white");
        std::fill(t->Pixels().begin(), t->Pixels().end(), uint8_t(255));
        return t;
    }();
    return white;
}

}  // namespace Textures
}  // namespace Engine
