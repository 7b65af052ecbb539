/*
 * Steps and draws every particle effect from one process-wide list. Constructors enlist each
 * effect, and the first default construction installs the phase, reset and draw hooks. In the
 * particle phase StepAll advances the active effects; each one steps the emitters below its node
 * with the shared random generator, then raises its events. In the world passes Submit hands over
 * the effects that have particles, and Emit writes their quads into as few draw items as texture
 * and blend allow. Activation only requests a restart, which the next Step carries out.
 */
#include "particles/ParticleEffect.h"

#include "core/ErrorBoundary.h"
#include "core/Frame.h"
#include "particles/ParticleEmitter.h"
#include "render/DrawGroup.h"
#include "render/DrawLayers.h"
#include "render/Renderer.h"
#include "render/Sprites.h"
#include "time/Time.h"

namespace Engine {

namespace {

std::vector<ParticleEffect*>& Effects() {
    static std::vector<ParticleEffect*> v;
    return v;
}

// Erases in place instead of swapping with the last entry, so the others keep creation order. That
// is the order in which StepAll lets effects draw from the shared generator.
void Unlist(ParticleEffect* e) {
    auto& v = Effects();
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == e) { v.erase(v.begin() + long(i)); return; }
}

constexpr uint64_t kDefaultSeed = 0x5eed0f00d5eedULL;

void StepAll() {
    // Handlers raised inside Step may create or destroy effects and so change Effects(). The loop
    // therefore runs over handles taken beforehand: a destroyed effect reads as null, and one
    // created meanwhile waits for the next phase.
    static std::vector<Handle<ParticleEffect>> live;
    live.clear();
    for (ParticleEffect* e : Effects())
        if (e->IsActiveAndEnabled() && !e->GetNode().IsTemplate()) live.emplace_back(e);
    const float dt = Time::Dt();
    for (const auto& h : live)
        if (ParticleEffect* e = h.Get(); e && e->IsActiveAndEnabled()) e->Step(dt);
}

void Submit(DrawList& out, const PassView& view, bool uiPass) {
    for (ParticleEffect* e : Effects()) {
        if (!e->IsActiveAndEnabled() || e->GetNode().IsTemplate() || e->ParticleCount() == 0) continue;
        Render::SubmitWorldDrawable(out, view, uiPass, e->GetNode(), e->Layer(),
                                    [&](DrawList& list) { e->Emit(list); });
    }
}

void SubmitWorld(DrawList& out, const PassView& view) { Submit(out, view, false); }
void SubmitWorldUi(DrawList& out, const PassView& view) { Submit(out, view, true); }

// Puts the shared generator back to its starting seed, so effects draw the same sequence after
// each reset.
void ResetRandom() { ParticleEffect::SeedRandom(kDefaultSeed); }

// Called by the default constructor only. A copy needs an existing effect to copy from, so the
// hooks are in place by then.
void EnsureHooked() {
    static bool hooked = false;
    if (hooked) return;
    hooked = true;
    Frame::AddPhaseHook(Phase::Particles, &StepAll);
    Frame::AddResetHook(&ResetRandom);
    Render::AddSubmitter(RenderPass::World, &SubmitWorld);
    Render::AddSubmitter(RenderPass::WorldUi, &SubmitWorldUi);
}

// Every blend other than Additive gets the default material. The additive one is a copy, so
// SetBlend leaves the default alone, and it is made once because Emit compares material pointers
// to decide what can share an item.
const MaterialPtr& MaterialFor(BlendMode blend) {
    static MaterialPtr additive;
    if (blend != BlendMode::Additive) return Materials::Default("particle");
    if (!additive) {
        additive = Materials::Default("particle")->Copy();
        additive->SetBlend(BlendMode::Additive);
    }
    return additive;
}

}  // namespace

Pcg32& ParticleEffect::Random() {
    static Pcg32 r(kDefaultSeed);
    return r;
}
void ParticleEffect::SeedRandom(uint64_t seed) { Random().Seed(seed); }

ParticleEffect::ParticleEffect() : _layer(DrawLayers::Index("Foreground")), _creation(Render::NextCreationOrder()) {
    Effects().push_back(this);
    EnsureHooked();
}

// The copy starts idle with its own creation number, and handlers added to the source's events do
// not carry over. It does take the authored values, so OnCreate will not capture them again.
ParticleEffect::ParticleEffect(const ParticleEffect& o)
    : Component(o), playOnActivate(o.playOnActivate), order(o.order), _layer(o._layer),
      _creation(Render::NextCreationOrder()), _authoredSaved(o._authoredSaved), _authoredScale(o._authoredScale),
      _authoredHasGroup(o._authoredHasGroup), _authoredGroupLayer(o._authoredGroupLayer),
      _authoredGroupOrder(o._authoredGroupOrder) {
    Effects().push_back(this);
}

ParticleEffect::~ParticleEffect() { Unlist(this); }

void ParticleEffect::SetLayer(std::string_view name) { _layer = DrawLayers::Index(name); }

void ParticleEffect::Emitters(std::vector<ParticleEmitter*>& out) const {
    out.clear();
    GetNode().FindAllBelow<ParticleEmitter>(out, false);
}

int ParticleEffect::ParticleCount() const {
    // A list of its own, so that counting never disturbs _emitterScratch.
    static std::vector<ParticleEmitter*> em;
    Emitters(em);
    size_t n = 0;
    for (ParticleEmitter* e : em) n += e->Particles().size();
    return int(n);
}

// An effect that was stopped but still has living particles counts as running, so Play leaves it
// alone; Restart is the call that replays it.
void ParticleEffect::Play() {
    if (_running) return;
    Restart();
}

void ParticleEffect::Restart() {
    std::vector<ParticleEmitter*>& em = _emitterScratch;
    Emitters(em);
    for (ParticleEmitter* e : em) e->Restart();
    _running = true;
    // Drops a restart still waiting from activation; otherwise the next Step would start the
    // effect a second time.
    _restartPending = false;
}

// _running stays set, so Step goes on until no emitter is alive and then raises OnStopped.
// Clearing the pending restart lets a Stop right after activation hold.
void ParticleEffect::Stop() {
    _restartPending = false;
    std::vector<ParticleEmitter*>& em = _emitterScratch;
    Emitters(em);
    for (ParticleEmitter* e : em) e->StopEmitting();
}

void ParticleEffect::OnCreate() {
    // A template keeps what was authored; its clones copy that, never a later play's state.
    if (!_authoredSaved) SaveAuthored();
}

void ParticleEffect::SaveAuthored() {
    _authoredSaved = true;
    _authoredScale = GetNode().LocalScale();
    const DrawGroup* g = GetNode().Find<DrawGroup>();
    // A disabled group counts as none. Its layer and order are then not stored, and
    // RestoreAuthored does not read them.
    _authoredHasGroup = g && g->Enabled();
    if (_authoredHasGroup) {
        _authoredGroupLayer = g->Layer();
        _authoredGroupOrder = g->order;
    }
}

void ParticleEffect::RestoreAuthored() {
    if (!_authoredSaved) return;
    Node& n = GetNode();
    n.SetLocalScale(_authoredScale);
    if (_authoredHasGroup) {
        DrawGroup* g = n.GetOrAdd<DrawGroup>();
        g->SetEnabled(true);
        g->SetLayer(_authoredGroupLayer);
        g->order = _authoredGroupOrder;
    } else if (DrawGroup* g = n.Find<DrawGroup>()) {
        g->SetEnabled(false);  // a play's sorting, gone again; kept for the next play to set
    }
}

// _running is set at once, so IsRunning is already true and a Play before the next step changes
// nothing.
void ParticleEffect::OnActivate() {
    // Activation runs root first, before the emitter children count as active: the emitters
    // restart at the next step.
    if (playOnActivate) { _restartPending = true; _running = true; }
}

// Ends the run at once and without OnStopped: the particles are dropped and _running is cleared
// here, not in Step.
void ParticleEffect::OnDeactivate() {
    std::vector<ParticleEmitter*>& em = _emitterScratch;
    em.clear();
    GetNode().FindAllBelow<ParticleEmitter>(em, true);
    for (ParticleEmitter* e : em) e->Clear();
    _running = false;
    _restartPending = false;
}

void ParticleEffect::Step(float dt) {
    if (_restartPending) Restart();
    if (!_running) return;
    // The loop below calls out to nothing, so the shared list cannot change under it; handlers
    // raised afterwards may use it again.
    std::vector<ParticleEmitter*>& em = _emitterScratch;
    Emitters(em);
    bool alive = false;
    for (ParticleEmitter* e : em) {
        e->Step(dt, Random());
        alive = alive || e->IsAlive();
    }
    // An OnStep handler may destroy this effect. After the call no member may be touched until the
    // handle has confirmed that it still exists.
    Handle<ParticleEffect> self(this);
    GuardedCall(NodePtr(), "particle OnStep", [&] { _onStep.Raise(); });
    if (!self) return;
    // _running is read again because a handler may have deactivated the effect, which ends the run
    // silently.
    if (!alive && _running) {
        // Cleared before the event, so that a handler calling Play gets a new run instead of the
        // early return.
        _running = false;
        GuardedCall(NodePtr(), "particle OnStopped", [&] { _onStopped.Raise(); });
    }
}

void ParticleEffect::Emit(DrawList& out) const {
    std::vector<ParticleEmitter*>& em = _emitterScratch;
    Emitters(em);
    const Node& node = GetNode();
    const float z = node.Position().z;
    bool open = false;
    const Texture* tex = nullptr;
    const Material* mat = nullptr;
    uint32_t base = 0;
    int sub = 0;
    for (ParticleEmitter* e : em) {
        if (e->Particles().empty() || !e->Data()) continue;
        // Frame 0 picks the texture for the whole emitter, so its other frames must lie on that
        // same texture.
        const Sprite* s = e->FrameSprite(0);
        const std::shared_ptr<Texture>& t = s ? s->texture : Textures::White();
        const MaterialPtr& m = MaterialFor(e->Data()->blend);
        // Emitters sharing a page and a blend continue the same item: one draw per effect.
        if (!open || t.get() != tex || m.get() != mat) {
            if (open) out.EndItem();
            DrawItem& item = out.BeginItem(VertexFormat::World);
            item.layer = _layer;
            item.order = order;
            item.z = z;
            item.creation = _creation;
            // Only neighbours merge: three emitters with blends premultiplied, additive,
            // premultiplied make three items, numbered 0, 1 and 2 in emitter order.
            item.subOrder = sub++;
            item.texture = t;
            item.material = m;
            item.node = Handle<Node>(const_cast<Node*>(&node));
            tex = t.get();
            mat = m.get();
            // Indices count from the start of the item. Three particles leave base at 12, where
            // the next emitter in the same item carries on; a new item begins at 0 again.
            base = 0;
            open = true;
        }
        e->AppendQuads(out, base);
    }
    if (open) out.EndItem();
}

// Each child gets its own copy of its EmitterData, so `data` need not outlive the call. Children
// are created in the order of the list.
ParticleEffect* ParticleEffect::Build(Node& root, const ParticleEffectData& data) {
    for (const EmitterData& d : data.emitters) {
        Node* child = root.CreateChild(d.name);
        child->Add<ParticleEmitter>()->SetData(std::make_shared<EmitterData>(d));
    }
    return root.GetOrAdd<ParticleEffect>();
}

Node* ParticleEffect::MakeTemplate(const ParticleEffectData& data, std::string name) {
    Node* root = Node::CreateTemplateRoot(std::move(name));
    Build(*root, data);
    return root;
}

}  // namespace Engine
