#include "Showcase/FxShowcase.h"

#include <memory>
#include <string>

#include "Showcase/ShowcaseStage.h"
#include "camera/Camera.h"
#include "log/Log.h"
#include "particles/ParticleEffect.h"
#include "postfx/PostFx.h"
#include "postfx/PostFxTween.h"
#include "scenes/Scenes.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonDrawable.h"
#include "tween/Tween.h"

namespace Showcase {

using namespace Engine;

namespace {

constexpr float kGround = -1.3f;
constexpr Color kInk{0.231f, 0.165f, 0.125f, 1};
constexpr Color kPaper{1, 0.973f, 0.882f, 1};

struct Slot {
    const char* effect;
    const char* label;
    Vec2 position;
    bool mirrored;
};

// Each effect ends by itself; when it has, it waits a moment and plays again, so the scene shows
// the single finish callback driving a replay (what the game's pool does on hand-out).
void Replay(const Slot& slot) {
    auto data = ParticleEffectData::Load(std::string("particles/") + slot.effect);
    if (!data) return;
    Node* root = Node::CreateRoot(slot.effect);
    root->SetPosition({slot.position.x, slot.position.y, 0});
    if (slot.mirrored) root->SetLocalScale({1, 1, -1});
    ParticleEffect* fx = ParticleEffect::Build(*root, *data);
    fx->SetLayer("Foreground");
    Handle<ParticleEffect> h(fx);
    fx->OnStopped().Add([h] {
        Tweens::After(0.35f, [h] { if (ParticleEffect* e = h.Get()) e->Restart(); });
    });
    // Effects near the ground are named on the lawn, those in the air just below themselves.
    const bool onGround = slot.position.y < kGround + 1;
    const float labelY = onGround ? kGround - 0.5f : slot.position.y - 0.5f;
    ShowcaseStage::Label(slot.label, {slot.position.x, labelY, 0}, 0.2f, onGround ? kPaper : kInk);
}

}  // namespace

void FxShowcase::Register() { Scenes::Register(kSceneName, &FxShowcase::Build); }

void FxShowcase::Build() {
    ShowcaseStage::Build(3.0f, kGround);
    Camera* cam = Scenes::MainCamera();
    ShowcaseStage::Label("粒子与后期处理", {0, 2.35f, 0}, 0.4f, kInk);

    if (auto data = SkeletonData::Load("skeletons/Cheems_E1")) {
        Node* dog = Node::CreateRoot("Cheems");
        dog->SetPosition({0, kGround, 0.1f * kGround});
        Node* sk = dog->CreateChild("Skeleton");
        auto* s = sk->Add<Skeleton>();
        sk->Add<SkeletonDrawable>()->SetLayer("Character");
        s->SetData(data);
        s->Play(0, "default/idle", true);
    }

    const Slot slots[] = {
        {"Skill_LevelUp", "升级 level up", {-4.2f, kGround}, false},
        {"UI_CharacterDeath", "阵亡 smoke", {-2.0f, kGround}, false},
        {"Skill_CheemsSwordFlash", "剑光", {4.3f, kGround}, false},
        {"Skill_CheemsSwordFlash", "剑光 (镜像)", {1.9f, kGround}, true},
        {"Skill_CheemsSakura", "樱花", {3.1f, kGround + 1.9f}, false},
        {"Skill_MelonExplosion", "西瓜", {-3.1f, kGround + 1.9f}, false},
        {"Skill_BardGuitarBuff", "音符 buff", {0, kGround + 0.4f}, false},
    };
    for (const Slot& s : slots) Replay(s);

    // A graded camera: vignette and bloom stay on, the white balance swings warm and cool.
    if (cam) {
        cam->postProcessing = true;
        PostFx* fx = cam->GetNode().Add<PostFx>();
        fx->Set(PostFxParam::Vignette, 0.35f);
        fx->Set(PostFxParam::BloomIntensity, 0.8f);
        fx->Set(PostFxParam::BloomThreshold, 0.8f);
        fx->Set(PostFxParam::Saturation, 12);
        fx->Set(PostFxParam::Temperature, -20);
        PostFxTween::To(fx, PostFxParam::Temperature, 20, 2.5f).Ease(Ease::InOutSine).Loops(-1, LoopMode::Alternate);
        // A gentle focus breathing keeps the blur pass in the picture without hiding the effects.
        fx->SetDepthOfField(DepthOfFieldMode::Bokeh);
        fx->Set(PostFxParam::FocalLength, 10);
        PostFxTween::To(fx, PostFxParam::FocalLength, 45, 3.0f).Ease(Ease::InOutSine).Loops(-1, LoopMode::Alternate);
    }
    Log::Info("FxShowcase: scene built");
}

BF_REGISTER_SCENE(FxShowcase::kSceneName, &FxShowcase::Build);

}  // namespace Showcase
