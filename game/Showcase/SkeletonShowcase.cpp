/*
 * Sets up four characters that share one loaded skeleton data, plus a portrait panel on a canvas,
 * and then leaves them running on their own. Two loop a movement, one loops an attack whose event
 * flashes a text, and one is driven by a component that chains its animations. Nothing here is
 * updated per frame: what happens after Build comes from animation callbacks, events and tweens.
 * Those callbacks capture handles instead of pointers and look them up at each use, since a node
 * may be gone by the time they run.
 */
#include "Showcase/SkeletonShowcase.h"

#include <memory>
#include <string>

#include "Showcase/ShowcaseStage.h"
#include "log/Log.h"
#include "scenes/Scenes.h"
#include "skeleton/BoneAnchor.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonDrawable.h"
#include "skeleton/SkeletonImage.h"
#include "text/TextDrawable.h"
#include "tween/Tween.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

namespace Showcase {

using namespace Engine;

namespace {

// Serves as the lawn's top edge, the characters' standing height and the base for their captions,
// so changing it moves all of them together.
constexpr float kGround = -1.3f;
constexpr Color kInk{0.231f, 0.165f, 0.125f, 1};
constexpr Color kPaper{1, 0.973f, 0.882f, 1};

// Plays the death, holds the last pose a moment, gets up and dies again: the hold and the
// replay show that a finished one-shot keeps its pose until something replaces it.
class DeathLoop : public Component {
    BF_COMPONENT(DeathLoop)
public:
    // Must be assigned before Start runs: Die returns at once on an empty reference and nothing
    // calls it again.
    Ref<Skeleton> skeleton;
    void Start() override { Die(); }

private:
    // Each step starts the next from its callback: death, a 1.2 second wait, get_up, then Die
    // again. If the component or its skeleton has gone at any step, the chain simply ends.
    void Die() {
        Skeleton* s = skeleton.Get();
        if (!s) return;
        Handle<DeathLoop> self(this);
        s->Play(0, "default/death", false).OnCycle([self] {
            Tweens::After(1.2f, [self] {
                DeathLoop* d = self.Get();
                Skeleton* sk = d ? d->skeleton.Get() : nullptr;
                if (!sk) return;
                sk->Play(0, "default/get_up", false).OnCycle([self] { if (DeathLoop* again = self.Get()) again->Die(); });
            });
        });
    }
};

// Returns the skeleton, which sits one level below the positioned root, so callers reach the root
// through GetNode().Parent(). A null anim starts nothing and leaves that to the caller.
Skeleton* Character(const std::shared_ptr<const SkeletonData>& data, const char* name, float x, const char* anim,
                    bool loop) {
    Node* root = Node::CreateRoot(name);
    // Depth is a tenth of the height: y -1.3 gives z -0.13.
    root->SetPosition({x, kGround, 0.1f * kGround});
    Node* skNode = root->CreateChild("Skeleton");
    auto* s = skNode->Add<Skeleton>();
    auto* d = skNode->Add<SkeletonDrawable>();
    d->SetLayer("Character");
    // The data goes in before Play, which names an animation out of it.
    s->SetData(data);
    if (anim) s->Play(0, anim, loop);
    return s;
}

void Portrait(const std::shared_ptr<const SkeletonData>& data) {
    Node* root = Node::CreateRoot("PortraitCanvas");
    auto* canvas = root->Add<Ui::Canvas>();
    canvas->SetReferenceResolution({1920, 1080});
    canvas->SetMatch(0.5f);
    Node* panel = root->CreateChild("Panel");
    auto* r = panel->Add<Ui::Rectangle>();
    // Anchors and pivot are all the top right corner, so the negative position below moves the
    // panel 40 units inward from both edges.
    r->SetAnchors({1, 1}, {1, 1});
    r->SetPivot({1, 1});
    r->SetSize({300, 330});
    r->SetAnchoredPosition({-40, -40});
    auto* paper = panel->Add<Ui::Image>();
    paper->SetSprite("ui_panel_paper");
    paper->SetType(Ui::ImageType::Sliced);
    paper->SetSliceBorder({60, 60, 60, 60});
    paper->SetPointerTarget(false);

    Node* pic = panel->CreateChild("Portrait");
    auto* pr = pic->Add<Ui::Rectangle>();
    pr->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    pr->SetSize({220, 220});
    // Raised above the panel's centre to leave room for the caption, which is anchored to the
    // bottom edge.
    pr->SetAnchoredPosition({0, 25});
    auto* img = pic->Add<Ui::SkeletonImage>();
    img->SetData(data);
    img->SetStartAnimation("starting");
    img->Rebuild();

    Node* caption = panel->CreateChild("Caption");
    auto* cr = caption->Add<Ui::Rectangle>();
    cr->SetAnchors({0.5f, 0}, {0.5f, 0});
    cr->SetSize({260, 50});
    cr->SetAnchoredPosition({0, 45});
    auto* t = caption->Add<Ui::Text>();
    t->SetText("界面头像");
    t->SetFontSize(24);
    t->SetColor(kInk);
    t->SetAlignment(TextAlignH::Center, TextAlignV::Middle);
}

}  // namespace

void SkeletonShowcase::Register() { Scenes::Register(kSceneName, &SkeletonShowcase::Build); }

void SkeletonShowcase::Build() {
    ShowcaseStage::Build(3.0f, kGround);
    auto data = SkeletonData::Load(kSkeleton);
    // The stage already exists here, so a failed load leaves an empty lawn and a log entry instead
    // of characters.
    if (!data) {
        Log::Error("SkeletonShowcase: {} 无法加载", kSkeleton);
        return;
    }
    ShowcaseStage::Label("骨骼动画 · Cheems", {0, 2.35f, 0}, 0.4f, kInk);

    const float xs[4] = {-4.1f, -1.35f, 1.35f, 4.1f};
    Character(data, "Idle", xs[0], "default/idle", true);
    Skeleton* walker = Character(data, "Walk", xs[1], "default/walk", true);
    walker->SetMirror(true);  // faces right: mirrored on top of the authored direction
    Skeleton* attacker = Character(data, "Attack", xs[2], "default/attack", true);
    // Gets no animation of its own, because the DeathLoop added to its root plays the first one
    // from Start.
    Skeleton* dying = Character(data, "Death", xs[3], nullptr, false);
    dying->GetNode().Parent()->Add<DeathLoop>()->skeleton = Handle<Skeleton>(dying);

    // The attack's event pops a bark over the head, which follows the head bone.
    Node* head = attacker->GetNode().Parent()->CreateChild("HeadFollower");
    auto* anchor = head->Add<BoneAnchor>();
    anchor->bone = "head";
    anchor->offset = {-0.2f, 0.75f};
    auto* bark = head->Add<TextDrawable>();
    bark->SetText("汪!");
    bark->Style().size = 0.34f;
    bark->Style().color = {0.898f, 0.224f, 0.208f, 1};
    bark->Style().alignH = TextAlignH::Center;
    bark->Style().alignV = TextAlignV::Middle;
    bark->SetLayer("Foreground");
    // Starts invisible; only the attack event below raises it.
    bark->alpha = 0;
    Handle<TextDrawable> barkHandle(bark);
    attacker->Events().Add([barkHandle](const std::string& name, const EventPayload&) {
        TextDrawable* b = barkHandle.Get();
        if (name != "attack" || !b) return;
        // Each event restarts from full opacity and fades to 0 in 0.45 seconds. The quadratic ease
        // holds the text readable at first: halfway through, alpha is still 1 - 0.5 * 0.5 = 0.75.
        b->alpha = 1;
        Tweens::To([barkHandle] { TextDrawable* x = barkHandle.Get(); return x ? x->alpha : 0.f; },
                   [barkHandle](float a) { if (TextDrawable* x = barkHandle.Get()) x->alpha = a; }, 0.f, 0.45f,
                   b->NodePtr())
            .Ease(Ease::InQuad);
    });

    // Same order as xs, since one index picks both the caption and its position.
    const char* names[4] = {"待机 idle", "行走 walk (镜像)", "攻击 attack", "死亡 death"};
    for (int i = 0; i < 4; ++i) ShowcaseStage::Label(names[i], {xs[i], kGround - 0.5f, 0}, 0.24f, kPaper);
    Portrait(data);
    Log::Info("SkeletonShowcase: scene built");
}

BF_REGISTER_SCENE(SkeletonShowcase::kSceneName, &SkeletonShowcase::Build);

}  // namespace Showcase
