#pragma once
// Sprites: named rectangles of an atlas page with a pivot and a pixels-per-unit scale.
//
// The build rasterises every SVG under assets/art/ to PNG and writes a sprite index (name, file,
// pivot, pixels per unit). On first use the index is read, each PNG decoded, premultiplied and packed
// into 2048x2048 atlas pages. Names are file stems and unique.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "render/Texture.h"

namespace Engine {

struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;   // the atlas page
    Vec4 uv;                            // (u min, v min, u max, v max); v min is the bottom edge
    Vec2 pivot{0.5f, 0.5f};             // normalised, from the bottom-left corner
    float pixelsPerUnit = 200;
    Vec2 pixelSize;                     // width and height in source pixels
    Vec4 border;                        // nine-slice borders in source pixels: left, bottom, right, top
    // Local geometry in world units relative to the pivot: a quad (bl, br, tr, tl) unless the art
    // supplied a tight mesh. Shared by every drawable: never edit it, copy it.
    std::vector<Vec2> vertices;
    std::vector<Vec2> uvs;
    std::vector<uint16_t> indices;
    Rect Bounds() const;                // local bounds in world units
    Vec2 WorldSize() const { return pixelSize / pixelsPerUnit; }
};

namespace Sprites {
// Null for an unknown name, logging one error per name.
const Sprite* Get(std::string_view name);
const Sprite* Find(std::string_view name);  // null without a log
// Adds a sprite from straight-alpha RGBA pixels (row 0 at the top, as PNGs store them) into the
// atlas; used by tests and generated art. Replaces an existing sprite of that name.
const Sprite* Add(std::string_view name, int width, int height, const uint8_t* rgbaTopDown,
                  Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 200);
// Reads a sprite index (JSON array of {name, file, pivot:[x,y], ppu, border:[l,b,r,t]}) through the
// assets layer;
// file paths are relative to the index's folder. Bad entries are logged naming the field and
// skipped. Returns the number of sprites added.
int LoadIndex(std::string_view indexPath);
// The index the build writes, loaded on the first Get/Find unless LoadIndex ran before.
const char* DefaultIndexPath();
// Starts loading the default index (reading, decoding, placing on the pages) on other threads
// where the platform has them, so a program can open its window meanwhile; every call here waits
// for it first, and what it reports is logged then. The result is the same as without it. Does
// nothing once the index has been loaded.
void Prefetch();
// Groups (the name prefix before '_', or an index entry's "atlas") to place before all others, in
// this order, so the pictures a program's first screen draws share the first page and that frame
// sends one page to the device instead of every page. Set before the index loads (before Prefetch);
// later it only applies to indexes loaded after.
void PlaceFirst(std::vector<std::string> groups);
// All pages created so far (for diagnostics and the atlas benchmark).
const std::vector<std::shared_ptr<Texture>>& Pages();
int PageSize();  // 2048
// Forgets every sprite and page, and the groups to place first (test isolation).
void Reset();
}  // namespace Sprites

}  // namespace Engine
