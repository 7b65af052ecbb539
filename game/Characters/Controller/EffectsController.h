#pragma once
// The look of one character beyond its animation: the white flash of a hit, the fade after death
// (which hands the character back to its pool), the breathing glow while the player has it
// selected, and moving it onto the interface layer above the dimmed scene.
#include "Characters/Common/ICharacterController.h"
#include "core/Core.h"
#include <vector>

#include "render/OutlineHighlight.h"
#include "render/SpriteDrawable.h"
#include "skeleton/SkeletonDrawable.h"

namespace Characters::Common {
class Character;
}

namespace Characters::Controller {

class EffectsController : public Common::ICharacterController {
public:
    // Off: hits flash nothing (a switch for measuring the board with and without flashes; the
    // simulation never reads it).
    static inline bool IsFlashEnabled = true;

    explicit EffectsController(Common::Character& character);

    void Start() override {}
    void Spawn() override;
    void StatsInitialized() override {}
    // Runs every frame, also while the character is dead: fade, flash, breathing in that order.
    void Update() override;
    void Return() override;

    void FadeOut(float duration);
    void FlashWhite();
    void StartBreathingEffect();
    void StopBreathingEffect() { _isBreathing = false; }
    void SetHighlight(bool isEnable);
    void EnableOutline(bool b);
    void SetFillPhase(float a);
    void SetLayer(int targetLayer);
    void RestoreLayer() { SetLayer(_charLayer); }

    bool isHighlight = false;
    bool IsFadingOut() const { return _isFadingOut; }
    bool IsFlashingWhite() const { return _isFlashingWhite; }
    float FillPhase() const { return _fill; }
    bool OutlineOn() const { return _outline; }

private:
    void HandleFadeOut();
    void HandleFlashWhite();
    void HandleBreathing();

    Common::Character* _character;
    Engine::Handle<Engine::OutlineHighlight> _highlightEffect;
    // What the fill colour is set on, found once: a template's drawings do not change, and the
    // flash runs every frame of every hit.
    std::vector<Engine::Handle<Engine::SpriteDrawable>> _fillSprites;
    Engine::Handle<Engine::SkeletonDrawable> _fillSkeleton;
    int _charLayer = 0;
    int _uiLayer = -1;
    bool _isFadingOut = false;
    float _fadeOutLeapT = 0;
    bool _isFlashingWhite = false;
    float _flashWhiteLeapT = 0;
    bool _isBreathing = false;
    float _breathingTime = 0;
    float _fill = 0;
    bool _outline = false;
};

}  // namespace Characters::Controller
