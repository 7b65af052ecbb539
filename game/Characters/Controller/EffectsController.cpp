/*
 * Each timed effect is a flag with its own timer: a public call raises the flag, and Update
 * advances the effect until it ends or is stopped. Flash and breathing write the same fill colour
 * through SetFillPhase, and breathing runs later, so it wins while both are on. The fade instead
 * lowers the alpha of skeleton, health bar and shadow together, and finishes by giving the
 * character up. Spawn and Return clear what one life could pass to the next.
 */
#include "Characters/Controller/EffectsController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Characters/Common/Character.h"
#include "Characters/Common/CharacterHealthBar.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/CharShadowFitter.h"
#include "physics/Layers.h"
#include "render/Material.h"
#include "render/SpriteDrawable.h"
#include "time/Time.h"

namespace Characters::Controller {

using Common::Character;

EffectsController::EffectsController(Character& character) : _character(&character) {
    _highlightEffect = character.GetNode().FindBelow<Engine::OutlineHighlight>(true);
    if (Engine::Node* skeleton = character.SkeletonNode()) {
        std::vector<Engine::SpriteDrawable*> drawables;
        skeleton->FindAllBelow(drawables, true);
        // Only drawings below the skeleton node are collected, so sprites elsewhere on the
        // character never take the fill. They are held as handles and tested at each use, so one
        // that is gone is skipped.
        for (Engine::SpriteDrawable* d : drawables) _fillSprites.emplace_back(d);
        _fillSkeleton = skeleton->FindBelow<Engine::SkeletonDrawable>(true);
    }
    // Room for the fill colour now: every hit flashes, and a drawable's first flash would
    // otherwise grow its overrides in the middle of a battle.
    auto roomForFill = [](Engine::PropertyBlock& block) { block.Reserve(block.Items().size() + 1); };
    for (const Engine::Handle<Engine::SpriteDrawable>& h : _fillSprites)
        if (Engine::SpriteDrawable* d = h.Get()) roomForFill(d->Overrides());
    if (Engine::SkeletonDrawable* d = _fillSkeleton.Get()) roomForFill(d->Overrides());
    _charLayer = character.attackTargetLayer;
    _uiLayer = Engine::Layers::Index("UI");
    SetFillPhase(0);
}

void EffectsController::Spawn() {
    // Return stops the effects but leaves the last fill in place; a flash cut short would
    // otherwise still show in the new life.
    SetFillPhase(0);
    EnableOutline(false);
}

void EffectsController::Return() {
    EnableOutline(false);
    // Fades, flashes and the selection glow belong to one life.
    _isFadingOut = false;
    // A return can begin inside Update, when a fade ends; with these flags down, the flash and
    // breathing checks that follow do nothing.
    _isFlashingWhite = false;
    _isBreathing = false;
    isHighlight = false;
    SetLayer(_charLayer);
}

void EffectsController::Update() {
    if (_isFadingOut) HandleFadeOut();
    if (_isFlashingWhite) HandleFlashWhite();
    if (_isBreathing) HandleBreathing();
}

void EffectsController::FadeOut(float duration) {
    if (!_character->GetNode().IsActive()) return;
    _fadeOutLeapT = duration;
    _isFadingOut = true;
}

void EffectsController::FlashWhite() {
    // A hit during a running flash does not restart it, so rapid hits cannot hold the character
    // white.
    if (!IsFlashEnabled || !_character->GetNode().IsActive() || _isFlashingWhite) return;
    _isFlashingWhite = true;
    _flashWhiteLeapT = 1;
    SetFillPhase(1);
}

void EffectsController::StartBreathingEffect() {
    _breathingTime = 0;
    _isBreathing = true;
}

void EffectsController::HandleFadeOut() {
    _fadeOutLeapT = std::clamp(_fadeOutLeapT - Engine::Time::Dt(), 0.0f, 1.0f);
    const float t = _fadeOutLeapT;
    if (_character->animator) _character->animator->SetSkeletonAlpha(t);
    if (Common::CharacterHealthBar* bar = _character->healthBar.Get()) bar->SetAlpha(t);
    if (CharShadowFitter* s = _character->shadow.Get()) s->SetAlpha(t);
    // The fade counts as finished just above zero. The flag drops before the character is handed
    // back, so nothing here touches the fade state afterwards.
    if (t <= 0.01f) {
        _isFadingOut = false;
        _character->ReturnToPool();
    }
}

void EffectsController::HandleFlashWhite() {
    // Falls by 2 per second, so a flash lasts half a second: a frame of 0.1 s takes it from 1 to
    // 0.8.
    _flashWhiteLeapT = std::clamp(_flashWhiteLeapT - 2 * Engine::Time::Dt(), 0.0f, 1.0f);
    SetFillPhase(_flashWhiteLeapT);
    if (_flashWhiteLeapT <= 0) _isFlashingWhite = false;
}

void EffectsController::HandleBreathing() {
    _breathingTime += Engine::Time::Dt();
    // Swings by 0.24 around 0.4, between 0.16 and 0.64, so the glow never goes out; one swing
    // takes about 2.1 s. Starting at time 0 begins it at 0.4.
    SetFillPhase(0.4f + 0.6f * 0.4f * std::sin(3 * _breathingTime));
}

void EffectsController::SetHighlight(bool isEnable) {
    // A repeated call must not restart the breathing, and switching off what is not on must not
    // wipe the fill of a running flash.
    if (isEnable == isHighlight) return;
    isHighlight = isEnable;
    if (isEnable) {
        // Without a usable interface layer the character stays on its own layer but still glows.
        if (_uiLayer >= 0) SetLayer(_uiLayer);
        StartBreathingEffect();
        EnableOutline(true);
    } else {
        SetLayer(_charLayer);
        StopBreathingEffect();
        // Stopping the breathing only ends its updates, so the fill would stay at its last
        // strength. A flash still running sets its own fill again on the next Update.
        SetFillPhase(0);
        EnableOutline(false);
    }
}

void EffectsController::EnableOutline(bool b) {
    // Records the request even when the character has no outline component.
    _outline = b;
    if (Engine::OutlineHighlight* h = _highlightEffect.Get()) h->SetOn(b);
}

void EffectsController::SetFillPhase(float a) {
    _fill = a;
    static const int fillId = Engine::PropId("_FillColor");
    // No fill is no override at all (the fill material's own colour is none): a character that is
    // not flashing then carries nothing the draw list would have to copy every frame.
    auto apply = [a](Engine::PropertyBlock& block) {
        if (a > 0) block.SetColor(fillId, Engine::Color(1, 1, 1, a));
        else block.Remove(fillId);
    };
    for (const Engine::Handle<Engine::SpriteDrawable>& h : _fillSprites)
        if (Engine::SpriteDrawable* d = h.Get()) apply(d->Overrides());
    if (Engine::SkeletonDrawable* d = _fillSkeleton.Get()) apply(d->Overrides());
    if (Engine::OutlineHighlight* h = _highlightEffect.Get()) h->Refresh();
}

void EffectsController::SetLayer(int targetLayer) {
    // Layer indices run from 0 to 31; any other value leaves both the node and the health bar
    // where they are.
    if (targetLayer < 0 || targetLayer > 31) return;
    // Only the character's own node: its body and click colliders keep their physics layers.
    _character->GetNode().SetLayer(targetLayer);
    if (Common::CharacterHealthBar* bar = _character->healthBar.Get()) bar->SetLayer(targetLayer);
}

}  // namespace Characters::Controller
