#include "skeleton/SkeletonRegistry.h"

#include "core/Frame.h"
#include "render/Renderer.h"
#include "skeleton/BoneAnchor.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonDrawable.h"
#include "skeleton/SkeletonImage.h"
#include "time/Time.h"

namespace Engine::SkeletonRegistry {

std::vector<Skeleton*>& Skeletons() { static std::vector<Skeleton*> v; return v; }
std::vector<SkeletonDrawable*>& Drawables() { static std::vector<SkeletonDrawable*> v; return v; }
std::vector<BoneAnchor*>& Anchors() { static std::vector<BoneAnchor*> v; return v; }
std::vector<Ui::SkeletonImage*>& Images() { static std::vector<Ui::SkeletonImage*> v; return v; }

namespace {

void Step() {
    Skeleton::StepAll();
    // Interface skeletons play on real time: the card guide moves during the pause.
    static std::vector<Handle<Ui::SkeletonImage>> live;
    live.clear();
    for (Ui::SkeletonImage* i : Images())
        if (i->IsActiveAndEnabled() && !i->GetNode().IsTemplate()) live.emplace_back(i);
    const float dt = Time::RealDt();
    for (const auto& h : live)
        if (Ui::SkeletonImage* i = h.Get()) i->Step(dt);
}

// Same placement rules as sprites: node layer "UI" draws in the later world pass, a draw group
// sorts the skeleton as part of its unit, layer "Hide" draws nothing.
void Submit(DrawList& out, const PassView& view, bool uiPass) {
    for (SkeletonDrawable* d : Drawables()) {
        if (!d->IsActiveAndEnabled() || d->GetNode().IsTemplate()) continue;
        Render::SubmitWorldDrawable(out, view, uiPass, d->GetNode(), d->Layer(),
                                    [&](DrawList& list) { d->Emit(list); });
    }
}

void SubmitWorld(DrawList& out, const PassView& view) { Submit(out, view, false); }
void SubmitWorldUi(DrawList& out, const PassView& view) { Submit(out, view, true); }

}  // namespace

void EnsureHooked() {
    static bool hooked = false;
    if (hooked) return;
    hooked = true;
    Frame::AddPhaseHook(Phase::Skeletons, &Step);
    Render::AddSubmitter(RenderPass::World, &SubmitWorld);
    Render::AddSubmitter(RenderPass::WorldUi, &SubmitWorldUi);
}

}  // namespace Engine::SkeletonRegistry
