#pragma once
// Keeps a character's ground shadow under its drawn figure and as wide as it, and on the ground
// while the character is lifted off it.
#include "core/Core.h"
#include <vector>

#include "render/SpriteDrawable.h"
#include "skeleton/Skeleton.h"

namespace Characters::Controller {

class CharShadowFitter : public Engine::Component {
    BF_COMPONENT(CharShadowFitter)
public:
    static constexpr float ShadowPadding = 0.3f;
    // Off: no character shadow is fitted or drawn (a switch for measuring the board with and
    // without shadows; the simulation never reads it).
    static inline bool IsShadowEnabled = true;

    // Authored: the node whose drawings the shadow follows (the character's "Skeleton").
    Engine::Ref<Engine::Node> skeletonRenderer;

    bool LockedY() const { return _isLockedY; }
    void LockedY(bool value);
    void SetAlpha(float alpha);

    void OnCreate() override;
    void OnActivate() override;
    void PostUpdate() override;

private:
    Engine::Ref<Engine::SpriteDrawable> _spriteRenderer;
    const Engine::Sprite* _shadowSprite = nullptr;  // the authored picture, kept while switched off
    // The figure's drawings, found once before the first fit: a skeleton's drawn bounds, or the
    // sprites of a figure drawn without one.
    bool _figureFound = false;
    Engine::Handle<Engine::Skeleton> _figureSkeleton;
    std::vector<Engine::Handle<Engine::SpriteDrawable>> _figureSprites;
    float _shadowScaleX = 1;
    float _lockedPositionY = 0;
    bool _isLockedY = false;
};

}  // namespace Characters::Controller
