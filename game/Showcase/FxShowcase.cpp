#include "Showcase/FxShowcase.h"

#include <string>
#include <vector>

#include "Commons/Particles/EffectsManager.h"
#include "Commons/Tools/PoolManager.h"
#include "Commons/Tools/SortingLayer.h"
#include "Showcase/ShowcaseStage.h"
#include "camera/Camera.h"
#include "log/Log.h"
#include "postfx/PostFx.h"
#include "postfx/PostFxTween.h"
#include "scenes/Scenes.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonDrawable.h"
#include "time/Time.h"
#include "tween/Tween.h"

namespace Showcase {

using namespace Engine;
using Commons::Particles::EffectName;
using Commons::Particles::EffectParams;
using Commons::Particles::EffectsManager;
using Commons::Tools::SortingLayer;

namespace {

// The battle camera's scale: the effects are judged at the size a player sees them.
constexpr float kHalfHeight = 5.5f;
constexpr float kGround = 4.0f;
// Each spot plays again this often: a little shorter than most effects last, so a spot is never
// empty for long whatever the frame rate (a screenshot test looks at the picture).
constexpr float kPeriod = 0.9f;
constexpr Color kPaper{1, 0.973f, 0.882f, 1};

struct FxSlot {
    EffectName effect;
    const char* label;
    bool mirrored = false;
    const char* layer = nullptr;  // the layer the game plays it on, when not the default
    bool followsWalker = false;
};

// Plays every spot's effect through the service, each on its own beat.
class FxShowcaseDriver : public Component {
    BF_COMPONENT(FxShowcaseDriver)
public:
    struct Spot {
        FxSlot slot;
        Vec3 position;
        float timer = 0;
    };
    std::vector<Spot> spots;
    Ref<Node> walker;

    void Update() override {
        EffectsManager* fx = EffectsManager::Instance();
        if (!fx) return;
        for (Spot& s : spots) {
            s.timer -= Time::Dt();
            if (s.timer > 0) continue;
            s.timer += kPeriod;
            EffectParams p;
            if (s.slot.mirrored) p.direction = -1;
            if (s.slot.layer) p.sortingLayerName = s.slot.layer;
            Vec3 at = s.position;
            if (s.slot.followsWalker && walker) {
                p.followTarget = walker.Get();
                at = walker->Position();
            }
            fx->PlayEffect(s.slot.effect, at, p);
        }
    }
};

}  // namespace

void FxShowcase::Register() { Scenes::Register(kSceneName, &FxShowcase::Build); }

void FxShowcase::Build() {
    ShowcaseStage::Build(kHalfHeight, kGround);
    Camera* cam = Scenes::MainCamera();
    ShowcaseStage::Label("粒子特效", {0, 4.85f, 0}, 0.5f, {0.231f, 0.165f, 0.125f, 1});

    // The services the effects need, as the battle scene has them.
    Node* services = Node::CreateRoot("Services");
    auto* pools = services->Add<Commons::Tools::PoolManager>();
    pools->particleSystems = Node::CreateRoot("ParticleSystems");
    services->Add<EffectsManager>();

    const std::vector<FxSlot> slots = {
        {EffectName::Skill_LevelUp, "升级", false, nullptr, true},
        {EffectName::Skill_LevelDown, "降级"},
        {EffectName::Skill_CheemsSakura, "樱花"},
        {EffectName::Skill_CheemsSwordFlash, "剑光"},
        {EffectName::Skill_CheemsSwordFlash, "剑光 (镜像)", true},
        {EffectName::Skill_SwordHItBlood, "剑击血花"},
        {EffectName::Skill_MelonExplosion, "西瓜爆炸"},
        {EffectName::Skill_BardBasketballExplosion, "篮球爆炸"},
        {EffectName::Skill_BardOveralls, "背带裤碎片"},
        {EffectName::Skill_BardHair, "头发"},
        {EffectName::Skill_BardGuitarDiffuse, "吉他扩散", false, "Shadow"},
        {EffectName::Skill_BardGuitarBuff, "音符增益"},
        {EffectName::Skill_GamblerJokerCard, "大王"},
        {EffectName::Skill_GamblerBlackJokerCard, "小王"},
        {EffectName::Skill_GamblerDoubleJokerCard, "双王"},
        {EffectName::Skill_GamblerCardHit, "卡牌命中"},
        {EffectName::UI_CharacterDeath, "阵亡烟雾"},
        {EffectName::UI_CellClick, "格子点击", false, "Shadow"},
    };
    auto* driver = Node::CreateRoot("FxDriver")->Add<FxShowcaseDriver>();
    const float rows[] = {1.6f, -1.5f, -4.6f};
    for (size_t i = 0; i < slots.size(); ++i) {
        const int col = int(i % 6), row = int(i / 6);
        const Vec3 at{-8.25f + 3.3f * float(col), rows[row], 0.1f * rows[row]};
        // Nearly together, so one picture shows every effect in about the same phase.
        driver->spots.push_back({slots[i], at, 0.02f * float(i)});
        const std::string name(Commons::Particles::EffectNameText(slots[i].effect));
        ShowcaseStage::Label(slots[i].label, {at.x, at.y - 0.35f, 0}, 0.26f, kPaper);
        ShowcaseStage::Label(name, {at.x, at.y - 0.68f, 0}, 0.16f, kPaper);
    }

    // The test character walks to and fro on the level-up spot; its sparkles follow it.
    if (auto data = SkeletonData::Load("skeletons/Cheems_E1")) {
        Node* dog = Node::CreateRoot("Cheems");
        const Vec3 home = driver->spots[0].position;
        dog->SetPosition({home.x - 0.6f, home.y, home.z});
        Node* sk = dog->CreateChild("Skeleton");
        auto* s = sk->Add<Skeleton>();
        sk->Add<SkeletonDrawable>()->SetLayer(SortingLayer::Character);
        s->SetData(data);
        s->Play(0, "default/walk", true);
        Tweens::Animate(Tweens::PositionX(dog), home.x + 0.6f, 2.0f).Ease(Ease::InOutSine).Loops(-1, LoopMode::Alternate);
        driver->walker = dog;
    }

    if (cam) {
        cam->postProcessing = true;
        PostFx* fx = cam->GetNode().Add<PostFx>();
        fx->Set(PostFxParam::Vignette, 0.35f);
        fx->Set(PostFxParam::BloomIntensity, 0.6f);
        fx->Set(PostFxParam::BloomThreshold, 0.85f);
        fx->Set(PostFxParam::Saturation, 10);
        fx->Set(PostFxParam::Temperature, -15);
        PostFxTween::To(fx, PostFxParam::Temperature, 15, 2.5f).Ease(Ease::InOutSine).Loops(-1, LoopMode::Alternate);
    }
    Log::Info("FxShowcase: scene built");
}

BF_REGISTER_SCENE(FxShowcase::kSceneName, &FxShowcase::Build);

}  // namespace Showcase
