/*
 * Builds quads, nine-slice or radial meshes from a sprite, or a plain quad with a chosen uv
 * rectangle for TextureImage. The setters check and store a value, then mark the graphic dirty;
 * Build reads the stored values at the next rebuild. Without a sprite, the shape is still drawn
 * with the full 0..1 uv range.
 */
#include "ui/Image.h"

#include <cmath>

#include "log/Log.h"
#include "ui/Rectangle.h"

namespace Engine::Ui {

void Image::SetSprite(const Sprite* s) {
    if (s == _sprite) return;
    _sprite = s;
    MarkDirty();
}

void Image::SetSprite(std::string_view name) { SetSprite(Sprites::Get(name)); }

void Image::SetType(ImageType t) {
    if (t != ImageType::Simple && t != ImageType::Sliced && t != ImageType::Radial360) {
        Log::Warning("Image {}: unknown image type {}, kept the old one", GetNode().Path(), static_cast<int>(t));
        return;
    }
    _type = t;
    MarkDirty();
}

void Image::SetSliceBorder(Vec4 px) {
    if (!(std::isfinite(px.x) && std::isfinite(px.y) && std::isfinite(px.z) && std::isfinite(px.w))) {
        Log::Warning("Image {}: slice border must be finite", GetNode().Path());
        return;
    }
    _border = {std::max(0.0f, px.x), std::max(0.0f, px.y), std::max(0.0f, px.z), std::max(0.0f, px.w)};
    MarkDirty();
}

void Image::SetFillAmount(float f) {
    if (std::isnan(f)) {
        Log::Warning("Image {}: fill amount NaN refused, kept {}", GetNode().Path(), _fill);
        return;
    }
    f = Clamp01(f);
    // An unchanged amount, compared after clamping, avoids a rebuild; setting 1.5 on a full image
    // does nothing.
    if (f == _fill) return;
    _fill = f;
    MarkDirty();
}

void Image::SizeToSprite() {
    if (!_sprite) return;
    Rectangle* r = Rect();
    if (!r) return;
    // Converts sprite pixels to canvas units: a sprite with half the reference density gets k = 2,
    // so 64 pixels become 128 units.
    const float k = kReferencePixelsPerWorldUnit / (_sprite->pixelsPerUnit > 0 ? _sprite->pixelsPerUnit : 100.0f);
    // Only the authored size term changes, so a stretched axis keeps stretching.
    r->SetSize({_sprite->pixelSize.x * k, _sprite->pixelSize.y * k});
}

const MaterialPtr& Image::MaterialCopy() {
    // The first call replaces the shared material with a private copy, so edits to it don't reach
    // other users of the base. Later calls return that same copy.
    if (!_ownMaterial) {
        const MaterialPtr& base = _material ? _material : Materials::Default("interface");
        _material = base ? base->Copy() : Material::Create("interface");
        _ownMaterial = true;
    }
    return _material;
}

std::shared_ptr<Texture> Image::DrawTexture() const {
    if (_sprite && _sprite->texture) return _sprite->texture;
    return nullptr;
}

void Image::Build(VertexStream& out, const ::Engine::Rect& local) {
    ::Engine::Rect uv{0, 0, 1, 1};
    // The sprite stores uv as two corners, while Rect wants origin and size: (0.25, 0.5, 0.75, 1)
    // becomes origin (0.25, 0.5), size (0.5, 0.5).
    if (_sprite) uv = {_sprite->uv.x, _sprite->uv.y, _sprite->uv.z - _sprite->uv.x, _sprite->uv.w - _sprite->uv.y};
    const Color c = GetColor();
    switch (_type) {
        case ImageType::Simple: RectMath::AppendQuad(out, local, uv, c); break;
        case ImageType::Sliced: {
            // The uv borders are divided by the texture size, so without a texture this falls back
            // to one quad.
            if (!_sprite || !_sprite->texture) { RectMath::AppendQuad(out, local, uv, c); break; }
            const float k = kReferencePixelsPerWorldUnit / (_sprite->pixelsPerUnit > 0 ? _sprite->pixelsPerUnit : 100.0f);
            const float tw = float(_sprite->texture->Width()), th = float(_sprite->texture->Height());
            const Vec4 border{_border.x * k, _border.y * k, _border.z * k, _border.w * k};
            // The same border is needed twice: in canvas units for positions, and as a fraction of
            // the whole texture for uv. 16 pixels on a texture 256 wide is 0.0625.
            const Vec4 uvBorder{_border.x / tw, _border.y / th, _border.z / tw, _border.w / th};
            RectMath::AppendSliced(out, local, uv, border, uvBorder, c);
            break;
        }
        case ImageType::Radial360: RectMath::AppendRadial360(out, local, uv, _fill, c); break;
    }
}

void TextureImage::SetUvRect(::Engine::Rect uv) {
    if (!(std::isfinite(uv.x) && std::isfinite(uv.y) && std::isfinite(uv.w) && std::isfinite(uv.h))) {
        Log::Warning("TextureImage {}: uv rectangle must be finite", GetNode().Path());
        return;
    }
    if (uv == _uv) return;
    _uv = uv;
    MarkDirty();
}

void TextureImage::Build(VertexStream& out, const ::Engine::Rect& local) {
    RectMath::AppendQuad(out, local, _uv, GetColor());
}

}  // namespace Engine::Ui
