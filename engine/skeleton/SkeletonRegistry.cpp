#include "skeleton/SkeletonRegistry.h"

#include "core/Frame.h"
#include "core/Layers.h"
#include "render/DrawGroup.h"
#include "render/DrawLayers.h"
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

const DrawGroup* GroupOf(const Node& node) {
    for (const Node* n = &node; n; n = n->Parent())
        if (n->ComponentCount())
            if (const DrawGroup* g = n->Find<DrawGroup>())
                if (g->Enabled()) return g;
    return nullptr;
}

// Same placement rules as sprites: node layer "UI" draws in the later world pass, a draw group
// sorts the skeleton as part of its unit, layer "Hide" draws nothing.
void Submit(DrawList& out, const PassView& view, bool uiPass) {
    const int uiLayer = Layers::Index("UI");
    const int hide = DrawLayers::HideIndex();
    for (SkeletonDrawable* d : Drawables()) {
        if (!d->IsActiveAndEnabled() || d->GetNode().IsTemplate()) continue;
        const Node& node = d->GetNode();
        const int layer = node.Layer();
        if ((layer == uiLayer) != uiPass) continue;
        if (!uiPass && layer >= 0 && layer < 32 && !(view.cullingMask & (1u << layer))) continue;
        const DrawGroup* g = GroupOf(node);
        if (g ? g->Layer() == hide : d->Layer() == hide) continue;
        const size_t before = out.Items().size();
        d->Emit(out);
        if (!g) continue;
        for (size_t i = before; i < out.Items().size(); ++i) {
            DrawItem& it = out.Items()[i];
            it.subLayer = it.layer;
            it.subOrder = it.order;
            it.subZ = it.z;
            it.subCreation = it.creation;
            it.layer = g->Layer();
            it.order = g->order;
            it.z = g->GetNode().Position().z;
            it.creation = g->CreationOrder();
        }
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
