#pragma once
// A sprite in a rectangle: drawn whole (simple), as a nine-slice panel whose borders keep their
// size (sliced), or swept radially over 360 degrees from the top, clockwise (radial).
#include <string_view>

#include "render/Material.h"
#include "render/Sprites.h"
#include "ui/Graphic.h"

namespace Engine::Ui {

// Canvas units are reference pixels; art is rasterised at 200 px per world unit while the
// reference screen shows 100 px per world unit, so one sprite pixel is ppu/100 of a canvas unit.
inline constexpr float kReferencePixelsPerWorldUnit = 100.0f;

enum class ImageType { Simple = 0, Sliced = 1, Radial360 = 2 };

class Image : public Graphic {
    BF_COMPONENT(Image)
public:
    const Sprite* GetSprite() const { return _sprite; }
    void SetSprite(const Sprite* s);
    // By name: an unknown name is logged by the sprite registry and leaves no sprite.
    void SetSprite(std::string_view name);
    ImageType Type() const { return _type; }
    void SetType(ImageType t);
    // Nine-slice borders in sprite pixels: left, bottom, right, top.
    Vec4 SliceBorder() const { return _border; }
    void SetSliceBorder(Vec4 px);
    float FillAmount() const { return _fill; }
    void SetFillAmount(float f);  // clamped to 0..1; NaN refused
    // Makes the rectangle the sprite's own size in canvas units.
    void SizeToSprite();

    // Shared material (null draws with the default interface material).
    const MaterialPtr& GetMaterial() const { return _material; }
    void SetMaterial(MaterialPtr m) { _material = std::move(m); }
    // This image's own copy, made on first call from the current material, so edits stay local.
    const MaterialPtr& MaterialCopy();

    std::shared_ptr<Texture> DrawTexture() const;

protected:
    void Build(VertexStream& out, const ::Engine::Rect& local) override;

private:
    const Sprite* _sprite = nullptr;
    ImageType _type = ImageType::Simple;
    Vec4 _border{};
    float _fill = 1;
    MaterialPtr _material;
    bool _ownMaterial = false;
};

// A raw texture with a uv rectangle (x, y, w, h in 0..1), for digit strips and generated images.
class TextureImage : public Graphic {
    BF_COMPONENT(TextureImage)
public:
    const std::shared_ptr<Texture>& GetTexture() const { return _texture; }
    void SetTexture(std::shared_ptr<Texture> t) { _texture = std::move(t); MarkDirty(); }
    ::Engine::Rect UvRect() const { return _uv; }
    void SetUvRect(::Engine::Rect uv);
    const MaterialPtr& GetMaterial() const { return _material; }
    void SetMaterial(MaterialPtr m) { _material = std::move(m); }

protected:
    void Build(VertexStream& out, const ::Engine::Rect& local) override;

private:
    std::shared_ptr<Texture> _texture;
    ::Engine::Rect _uv{0, 0, 1, 1};
    MaterialPtr _material;
};

}  // namespace Engine::Ui
