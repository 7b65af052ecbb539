/*
 * Shows an animated skeleton inside an interface rectangle. Rebuild poses the start animation at
 * its beginning and records the bounds and the texture page; Step advances and re-poses; Build
 * scales the posed parts into the rectangle. The recorded bounds stay fixed between rebuilds, so
 * movement doesn't resize the picture, though a wide gesture can reach outside the rectangle.
 */
#include "skeleton/SkeletonImage.h"

#include <algorithm>

#include "log/Log.h"
#include "render/Sprites.h"
#include "skeleton/SkeletonRegistry.h"

namespace Engine::Ui {

SkeletonImage::SkeletonImage() : _state(std::make_shared<AnimationState>()) {
    SkeletonRegistry::Images().push_back(this);
    SkeletonRegistry::EnsureHooked();
}

// The source's playing tracks aren't taken over, and the new state has no data until Rebuild
// supplies it.
SkeletonImage::SkeletonImage(const SkeletonImage& o)
    : TextureImage(o), _data(o._data), _start(o._start), _startLoop(o._startLoop),
      _state(std::make_shared<AnimationState>()) {
    SkeletonRegistry::Images().push_back(this);
}

SkeletonImage::~SkeletonImage() { SkeletonRegistry::Unlist(SkeletonRegistry::Images(), this); }

void SkeletonImage::OnCreate() {
    TextureImage::OnCreate();
    Rebuild();
}

// The order matters: the state needs its data before Play, and the pose must be computed before
// its bounds and parts are read. It also runs without data.
void SkeletonImage::Rebuild() {
    _state->SetData(_data);
    _state->SetContext(NodePtr());
    _pose.SetData(_data);
    if (_data && !_start.empty()) _state->Play(0, _start, _startLoop);
    _state->Apply(_pose);
    _pose.Compute(_data && _data->mirroredAtSetup ? -1.f : 1.f);
    _fit = _pose.Bounds();
    // The picture page: every part of one skeleton is packed on one atlas page.
    std::shared_ptr<Texture> page;
    bool split = false;
    _pose.ForEachPart([&](size_t, const Sprite& s, Color, const Affine&) {
        if (!page) page = s.texture;
        else if (s.texture != page) split = true;
    });
    // An interface graphic draws from one texture: parts packed on another atlas page are left
    // out rather than drawn with the wrong picture.
    if (split && _data)
        Log::Warning("{}: 界面骨骼的部件分布在多个图集页上，只绘制第一页上的部件", _data->file);
    if (page != GetTexture()) SetTexture(page);
    _poseChanged = true;
    MarkDirty();
}

void SkeletonImage::Step(float dt) {
    if (!_data) return;
    _state->Update(dt);
    _state->Apply(_pose);
    _pose.Compute(_data->mirroredAtSetup ? -1.f : 1.f);
    _poseChanged = true;
}

void SkeletonImage::Build(VertexStream& out, const ::Engine::Rect& local) {
    // Cleared before the early return, so an image with nothing to draw doesn't stay marked as
    // changed.
    _poseChanged = false;
    if (!_data || _fit.w <= 0 || _fit.h <= 0 || local.w <= 0 || local.h <= 0) return;
    // The smaller ratio keeps the proportions: a 100 by 200 fit in a 300 by 300 rectangle gets 1.5
    // and is drawn 150 by 300, centred.
    const float s = std::min(local.w / _fit.w, local.h / _fit.h);
    const Vec2 centre = local.Center();
    const Vec2 fitCentre = _fit.Center();
    const Color tint = GetColor();
    const Texture* page = GetTexture().get();
    _pose.ForEachPart([&](size_t, const Sprite& sp, Color c, const Affine& m) {
        if (sp.texture.get() != page) return;
        const Color col = c * tint;
        // The stream takes no indices, so shared corners are repeated: a quad with 6 indices adds
        // 6 vertices.
        for (uint16_t i : sp.indices) {
            Vertex v;
            const Vec2 p = m.Apply(sp.vertices[i]);
            v.position = {centre.x + (p.x - fitCentre.x) * s, centre.y + (p.y - fitCentre.y) * s};
            v.color = col;
            v.uv0 = {sp.uvs[i].x, sp.uvs[i].y, 0, 0};
            out.push_back(v);
        }
    });
}

}  // namespace Engine::Ui
