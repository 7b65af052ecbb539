/*
 * Each PostUpdate measures the horizontal world extent of the figure, joining its skeleton's drawn
 * bounds with its active sprites, then centres this node on it and scales it to match. OnCreate
 * has to run first, because every fit uses the sprite and the authored scale it stores. LockedY
 * swaps the parent's current height for a remembered one.
 */
#include "Characters/Controller/CharShadowFitter.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace Characters::Controller {

void CharShadowFitter::OnCreate() {
    _spriteRenderer = GetNode().Find<Engine::SpriteDrawable>();
    // Every fit multiplies this authored scale, not the current one, so widths do not compound
    // from frame to frame.
    _shadowScaleX = GetNode().LocalScale().x;
}

void CharShadowFitter::OnActivate() {
    _isLockedY = false;
    // A fade in the previous life can leave the alpha near 0.
    SetAlpha(1);
}

void CharShadowFitter::LockedY(bool value) {
    // The height is taken at the moment of locking, so lock before the parent is lifted; locking
    // again takes a new height.
    if (value)
        if (Engine::Node* parent = GetNode().Parent()) _lockedPositionY = parent->Position().y;
    _isLockedY = value;
}

void CharShadowFitter::SetAlpha(float alpha) {
    if (Engine::SpriteDrawable* s = _spriteRenderer.Get()) s->color.a = alpha;
}

void CharShadowFitter::PostUpdate() {
    if (Engine::SpriteDrawable* s = _spriteRenderer.Get()) {
        if (!IsShadowEnabled) {
            // From the second switched-off frame the sprite is already null, and storing that
            // would lose the picture.
            if (s->GetSprite()) _shadowSprite = s->GetSprite();
            s->SetSprite(static_cast<const Engine::Sprite*>(nullptr));
            return;
        }
        if (!s->GetSprite() && _shadowSprite) s->SetSprite(_shadowSprite);
    }
    Engine::Node* figure = skeletonRenderer.Get();
    Engine::Node* parent = GetNode().Parent();
    if (!figure || !parent) return;
    if (!_figureFound) {
        // Set even when the search finds nothing, so it runs once; drawings added later are not
        // measured.
        _figureFound = true;
        _figureSkeleton = figure->FindBelow<Engine::Skeleton>(true);
        std::vector<Engine::SpriteDrawable*> drawables;
        figure->FindAllBelow(drawables, true);
        for (Engine::SpriteDrawable* d : drawables) _figureSprites.emplace_back(d);
    }
    // World bounds of everything drawn in the figure.
    float minX = std::numeric_limits<float>::max(), maxX = std::numeric_limits<float>::lowest();
    if (const Engine::Skeleton* sk = _figureSkeleton.Get()) {
        const Engine::Rect b = sk->DrawnBounds();
        if (b.w > 0) {
            minX = b.x;
            maxX = b.x + b.w;
        }
    }
    for (const Engine::Handle<Engine::SpriteDrawable>& h : _figureSprites) {
        const Engine::SpriteDrawable* d = h.Get();
        if (!d || !d->GetNode().IsActive()) continue;
        const Engine::Sprite* sprite = d->GetSprite();
        if (!sprite) continue;
        const Engine::Rect b = sprite->Bounds();
        const Engine::Node& n = d->GetNode();
        // Both edges are converted because a mirrored node swaps left and right.
        for (float x : {b.x, b.x + b.w}) {
            const float wx = n.LocalToWorld({x, b.y, 0}).x;
            minX = std::min(minX, wx);
            maxX = std::max(maxX, wx);
        }
    }
    // Nothing measurable was drawn, so the bounds are still inverted and the shadow keeps its last
    // place and width.
    if (minX > maxX) return;
    const float centerX = 0.5f * (minX + maxX);
    const float halfWidth = 0.5f * (maxX - minX);
    Engine::Node& node = GetNode();
    const Engine::Vec3 local = node.LocalPosition();
    node.SetLocalPosition({centerX - parent->Position().x, 0, local.z});
    // Must follow the local move above, which has just put y back at the parent's height.
    if (_isLockedY) {
        Engine::Vec3 p = node.Position();
        node.SetPosition({p.x, _lockedPositionY, p.z});
    }
    const Engine::Vec3 scale = node.LocalScale();
    // A figure from x 2 to 3.2 gives 1.2 + 0.3 = 1.5, times an authored scale of 0.5 = 0.75.
    node.SetLocalScale({(2 * halfWidth + ShadowPadding) * _shadowScaleX, scale.y, scale.z});
}

}  // namespace Characters::Controller
