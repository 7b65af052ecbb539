/*
 * Builds and plays the defeat sequence as a chain of phases, each started by the end of the one
 * before. Create assembles the canvas, hidden until needed, and Start hooks up the return button.
 * Play passes its guards once, then PhaseSlowMotion, PhaseGrading and PhaseFrozen follow through
 * tween callbacks, and OnScreenDimClicked ends the chain. With a camera and grading present, the
 * pan ends 2.5 seconds after Play, the freeze comes at about 4.4, and the button answers at about
 * 6.4. The _phase field guards the click, while _isPlaying and _played guard Play.
 */
#include "Commons/Wasted.h"

#include <algorithm>
#include <string>

#include "Commons/Sounds/MixerType.h"
#include "Commons/Sounds/Sound.h"
#include "Commons/Sounds/SoundManager.h"
#include "Commons/Sounds/SoundName.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Core/ToolKits/Log.h"
#include "Manager/GameManager.h"
#include "UI/Components/UiElements.h"
#include "camera/Camera.h"
#include "postfx/PostFx.h"
#include "postfx/PostFxTween.h"
#include "time/Time.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Group.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"
#include "ui/UiTweens.h"

namespace Commons {

using Engine::PostFx;
using Engine::PostFxParam;
using Engine::Tweens::To;
using Core::ToolKits::Log;

namespace {

using UI::Components::UiElements;

constexpr Engine::Color kInk = UiElements::Ink;
constexpr Engine::Color kDanger = UiElements::Red;
constexpr Engine::Color kPaper = UiElements::Paper;

Engine::Ui::Rectangle* Stretched(Engine::Node* parent, const char* name) {
    Engine::Node* n = parent->CreateChild(name);
    auto* r = n->Add<Engine::Ui::Rectangle>();
    r->Stretch();
    return r;
}

// One line of text centred at height y from the middle of the screen. The outline follows the font
// size: 12.5 for the 150 title, 3 for the 36 hint.
Engine::Ui::Text* Line(Engine::Node* parent, const char* name, const char* text, float size, float y, float height,
                       Engine::Color color) {
    Engine::Ui::Rectangle* r = UiElements::Box(parent, name, {0, y}, {0, height}, {0, .5f}, UiElements::Centre);
    r->SetAnchors({0, .5f}, {1, .5f});  // a band across the whole screen
    Engine::Ui::Text* t = UiElements::TextOn(r->GetNode(), text, size, color);
    t->SetOutline(kInk, size / 12);
    return t;
}

}  // namespace

Wasted* Wasted::Create(Engine::Camera* camera, const std::vector<Engine::Ui::Group*>& hide) {
    Engine::Node* root = Engine::Node::CreateRoot("WastedCanvas");
    auto* canvas = root->Add<Engine::Ui::Canvas>();
    canvas->SetSortOrder(CanvasSortOrder);
    canvas->SetMatch(1.0f);
    auto* wasted = root->Add<Wasted>();

    // The catcher: transparent, but a pointer target over the whole screen, so nothing under it
    // is hit while it is active.
    Engine::Ui::Rectangle* catcher = Stretched(root, "InputCatcher");
    auto* catcherImage = catcher->GetNode().Add<Engine::Ui::Image>();
    catcherImage->SetColor({0, 0, 0, 0});
    // Inactive until Play switches it on, so the battle receives its pointers as usual.
    catcher->GetNode().Activate(false);
    wasted->inputCatcher = &catcher->GetNode();

    // The defeat screen: a dark veil that is the return button, the title and a hint.
    Engine::Ui::Rectangle* screen = Stretched(root, "DefeatScreen");
    auto* group = screen->GetNode().Add<Engine::Ui::Group>();
    // Starts invisible and deaf. PhaseFrozen activates the node, opens the group to pointers and
    // fades it to 1.
    group->SetAlpha(0);
    group->SetBlocksPointer(false);
    group->SetInteractive(false);
    auto* veil = screen->GetNode().Add<Engine::Ui::Image>();
    veil->SetColor({0.05f, 0.04f, 0.04f, 0.55f});
    auto* button = screen->GetNode().Add<Engine::Ui::Button>();
    // The button has its own switch apart from the group's: the group opens as soon as the screen
    // appears, the button only after ClickableAfter.
    button->SetInteractive(false);
    Engine::Node* bandNode = screen->GetNode().CreateChild("Band");
    auto* bandRect = bandNode->Add<Engine::Ui::Rectangle>();
    bandRect->SetAnchors({0, .5f}, {1, .5f});
    bandRect->SetPivot({.5f, .5f});
    bandRect->SetSize({0, 360});
    bandRect->SetAnchoredPosition({0, 40});
    auto* bandImage = bandNode->Add<Engine::Ui::Image>();
    bandImage->SetColor({0, 0, 0, 0.45f});
    // The band is decoration. Without this it would take clicks meant for the veil's button behind
    // it.
    bandImage->SetPointerTarget(false);
    Line(&screen->GetNode(), "Title", TitleText, 150, 90, 200, kDanger);
    Line(&screen->GetNode(), "Subtitle", SubtitleText, 44, -60, 70, kPaper);
    Line(&screen->GetNode(), "Hint", HintText, 36, -300, 60, {1, 1, 1, 0.9f});
    screen->GetNode().Activate(false);

    // Start reads these references, so they have to be filled in before it runs.
    wasted->screenDimButton = button;
    wasted->showGroup.emplace_back(group);
    for (Engine::Ui::Group* g : hide)
        if (g) wasted->hideGroup.emplace_back(g);
    wasted->moveCamera = camera;
    if (camera) {
        // The grading lives on the camera; neutral until the sequence sets it, so it costs nothing.
        PostFx* fx = camera->GetNode().Find<PostFx>();
        // Grading already on the camera is reused, so there is no second PostFx beside it.
        if (!fx) fx = camera->GetNode().Add<PostFx>();
        camera->postProcessing = true;
        wasted->volume = fx;
    }
    return wasted;
}

void Wasted::OnCreate() { Engine::Instance<Wasted>::Set(this); }

void Wasted::Start() {
    _isPlaying = false;
    _played = false;
    _phase = Phase::Idle;
    // Covers a component whose volume was not assigned by Create. Without any grading the sequence
    // still runs, and PhaseGrading merely waits out its time.
    if (!volume && moveCamera) volume = moveCamera->GetNode().Find<PostFx>();
    if (!volume) Log::Warning("Wasted: 没有后期处理，失败画面不做调色");
    if (Engine::Ui::Button* button = screenDimButton.Get()) {
        button->SetInteractive(false);
        button->OnClick.Add(this, &Wasted::OnScreenDimClicked);
    }
}

void Wasted::OnDestroying() {
    if (Engine::Ui::Button* button = screenDimButton.Get()) button->OnClick.Remove(this, &Wasted::OnScreenDimClicked);
    Engine::Instance<Wasted>::ClearIf(this);
}

// Every tween of the sequence goes through here. Unscaled keeps it moving at time scale 0.25 and
// 0, and the owner ties it to this component. The handle is returned so that callers can chain
// OnDone.
Engine::TweenHandle Wasted::Own(Engine::TweenHandle h) {
    h.Unscaled().Owner(this);
    return h;
}

Engine::Vec3 Wasted::HouseCameraPosition() const {
    const Engine::Camera* cam = moveCamera.Get();
    // The depth is kept from the camera, so the pan moves only across the map; -10 stands in when
    // there is no camera.
    const float z = cam ? cam->GetNode().Position().z : -10.0f;
    // As far towards the house as the camera may pan; zoomed in this far the view stays centred.
    return {std::clamp(HouseLookAt.x, Manager::GameManager::PosXMin, Manager::GameManager::PosXMax), 0, z};
}

void Wasted::Play() {
    if (_isPlaying || _played) return;
    if (!Manager::GameManager::IsStartGame) return;
    // Both flags are set before anything is notified, so a listener that calls Play again is
    // turned away.
    _isPlaying = true;
    _played = true;
    Log::Info("Wasted: 敌人进入了屋子，战斗失败");
    // The battle is over: bread and waves stop, and nothing that waits for a running battle
    // (dragging the map, starting a second defeat) goes on.
    Manager::GameManager::IsStartGame = false;
    // Sent after the flag is cleared, so listeners that read IsStartGame already see the battle as
    // over.
    Tools::GlobalEvents::NotifyOnGameStateChanged(false);
    if (Engine::Node* catcher = inputCatcher.Get()) catcher->Activate(true);
    // The defeat keeps its own pace, whatever speed the battle ran at.
    Engine::Time::SetSpeed(1);
    PhaseSlowMotion();
}

void Wasted::PhaseSlowMotion() {
    _phase = Phase::SlowMotion;
    // The slow scale stays on through the zoom, the pan and the grading, until PhaseFrozen sets it
    // to 0.
    Engine::Time::SetScale(SlowTimeScale);
    if (auto* sounds = Sounds::SoundManager::Instance()) sounds->StopAllSound(0);
    for (const auto& ref : hideGroup) FadeOut(ref.Get());
    // The rest of the scene's interface (the settings button, menus built by others) goes too.
    std::vector<Engine::Ui::Canvas*> canvases(Engine::Ui::Canvas::All().begin(), Engine::Ui::Canvas::All().end());
    // The loop walks a copy of the canvas list, since adding a Group below changes nodes while it
    // runs.
    for (Engine::Ui::Canvas* canvas : canvases) {
        // The defeat canvas itself must stay visible, as must overlays sorted at 9000 or higher,
        // which the next line leaves out.
        if (!canvas || canvas->IsDestroyed() || canvas->NodePtr() == NodePtr()) continue;
        if (canvas->Mode() != Engine::Ui::CanvasMode::Overlay || canvas->SortOrder() >= CanvasSortOrder) continue;
        Engine::Ui::Group* g = canvas->GetNode().Find<Engine::Ui::Group>();
        // Fading works through a Group, so a canvas without one is given one.
        if (!g) g = canvas->GetNode().Add<Engine::Ui::Group>();
        bool listed = false;
        // A group in hideGroup is already fading from the loop above; a second alpha tween on it
        // would be redundant.
        for (const auto& ref : hideGroup) listed = listed || ref.Get() == g;
        if (!listed) FadeOut(g);
    }
    Engine::Camera* cam = moveCamera.Get();
    if (!cam) {
        // Without a camera there is nothing to zoom or pan, so the chain goes straight to the
        // grading instead of stopping here.
        PhaseGrading();
        return;
    }
    // The callbacks hold a handle, not the raw pointer, and check it at each use, because the
    // camera may be destroyed while the zoom runs.
    Engine::Handle<Engine::Camera> camera(cam);
    Own(To([camera] { const Engine::Camera* c = camera.Get(); return c ? c->size : ZoomSize; },
           [camera](float v) { if (Engine::Camera* c = camera.Get()) c->size = v; }, ZoomSize, ZoomDuration,
           &cam->GetNode()))
        .OnDone([this, camera] {
            Engine::Camera* c = camera.Get();
            if (!c) {
                PhaseGrading();
                return;
            }
            // The pan is created only when the zoom has ended, so the two moves run one after the
            // other: 0.5 seconds, then 2.
            Own(Engine::Tweens::Animate(Engine::Tweens::Position(&c->GetNode()), HouseCameraPosition(), PanDuration))
                .OnDone([this] { PhaseGrading(); });
        });
}

void Wasted::FadeOut(Engine::Ui::Group* g) {
    if (!g) return;
    // Faded and deaf at once: an invisible hand or menu must not be usable behind the sequence.
    g->SetBlocksPointer(false);
    // Takes effect immediately, while the alpha below still needs 0.3 seconds to reach 0.
    g->SetInteractive(false);
    Own(Engine::Ui::Tween::Alpha(g, 0, HideDuration));
}

void Wasted::PhaseGrading() {
    _phase = Phase::Grading;
    if (auto* sounds = Sounds::SoundManager::Instance())
        sounds->PlaySound(Sounds::SoundName::Music_crime_death, Sounds::MixerType::Music, true);
    PostFx* fx = volume.Get();
    if (!fx) {
        // A plain wait of the same 1.9 seconds keeps the freeze at its usual moment when there is
        // no grading.
        Own(Engine::Tweens::After(GradeDuration, [this] { PhaseFrozen(); }, true));
        return;
    }
    // These values jump to a harsh starting look at once. The tweens below then ease most of them
    // to calmer ones, such as contrast from 70 to 40 and temperature from -50 to 20.
    fx->Set(PostFxParam::ChromaticAberration, 1);
    fx->Set(PostFxParam::Contrast, 70);
    fx->Set(PostFxParam::Saturation, -20);
    fx->SetColorFilter(Engine::Color::White());
    fx->Set(PostFxParam::Temperature, -50);
    fx->SetOverride(PostFxParam::BloomThreshold, true);
    fx->Set(PostFxParam::BloomIntensity, 5);
    fx->Set(PostFxParam::BloomScatter, 0.5f);
    fx->SetDepthOfField(Engine::DepthOfFieldMode::Bokeh);
    fx->Set(PostFxParam::FocusDistance, 1);
    fx->Set(PostFxParam::FocalLength, 150);
    // Runs for 2 seconds against 1.9 for the others, so the vignette is still finishing when
    // PhaseFrozen begins. The next phase must not hang on it.
    Own(Engine::PostFxTween::To(fx, PostFxParam::Vignette, 0.5f, VignetteDuration));
    // The group of grade tweens ends together; the last one to be made carries the next phase.
    Own(Engine::PostFxTween::To(fx, PostFxParam::ChromaticAberration, 0, GradeDuration));
    Own(Engine::PostFxTween::To(fx, PostFxParam::Contrast, 40, GradeDuration));
    Own(Engine::PostFxTween::ColorFilter(fx, Color1, GradeDuration));
    Own(Engine::PostFxTween::To(fx, PostFxParam::Temperature, 20, GradeDuration));
    Own(Engine::PostFxTween::To(fx, PostFxParam::BloomIntensity, 1, GradeDuration));
    Own(Engine::PostFxTween::To(fx, PostFxParam::FocalLength, 0, GradeDuration)).OnDone([this] { PhaseFrozen(); });
}

void Wasted::PhaseFrozen() {
    _phase = Phase::Frozen;
    // Stops scaled game time. The tweens below still advance because Own makes them unscaled.
    Engine::Time::SetScale(0);
    PostFx* fx = volume.Get();
    // Full desaturation is set in one step, so the picture turns grey at the moment of the freeze.
    if (fx) fx->Set(PostFxParam::Saturation, -100);
    for (const auto& ref : showGroup) {
        Engine::Ui::Group* g = ref.Get();
        if (!g) continue;
        if (!g->GetNode().ActiveFlag()) g->GetNode().Activate(true);
        g->SetBlocksPointer(true);
        g->SetInteractive(true);
        Own(Engine::Ui::Tween::Alpha(g, 1, ShowDuration));
    }
    // The focal length was eased to 0 by the tween whose end led here, so this one blurs the
    // picture again without competing with it.
    if (fx) Own(Engine::PostFxTween::To(fx, PostFxParam::FocalLength, 250, FocusDuration));
    // For these 2 seconds the screen already takes pointers but its button is off, so a hasty
    // click does not skip the defeat screen.
    Own(Engine::Tweens::After(ClickableAfter, [this] {
        if (Engine::Ui::Button* button = screenDimButton.Get()) button->SetInteractive(true);
    }, true));
}

void Wasted::OnScreenDimClicked() {
    // One return only: a second click during the fade home would start a second change and a
    // second dialogue.
    if (_phase != Phase::Frozen) return;
    // Leaving Frozen here is what makes the guard above refuse the next click. _played stays true,
    // so Play remains refused as well.
    _phase = Phase::Returning;
    _isPlaying = false;
    if (Engine::Ui::Button* button = screenDimButton.Get()) button->SetInteractive(false);
    if (auto* sounds = Sounds::SoundManager::Instance()) {
        Sounds::SoundHandle voice =
            sounds->PlaySound(Sounds::SoundName::Voice_RoomHostGuestDialogue_1, Sounds::MixerType::Voice, true);
        // The dialogue goes on over the change into the home scene.
        if (Sounds::Sound* s = voice.Get()) s->dontInterrupt = true;
    }
    for (const auto& ref : showGroup)
        if (Engine::Ui::Group* g = ref.Get()) Own(Engine::Ui::Tween::Alpha(g, 0, ReturnFadeDuration));
    Manager::GameManager::ReturnToHome();
}

}  // namespace Commons
