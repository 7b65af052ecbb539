#pragma once
// An authored particle effect: the root node of a small tree whose children carry the emitters.
// Runs on scaled time in the particle phase, draws as one batched item sorted by its draw group
// (or its own layer and order), and tells once when it has finished.
//
//   auto fx = ParticleEffect::Instantiate(*data, parent, "Skill_LevelUp");
//   fx->OnStopped().Add([] { ... return it to its pool ... });
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Core.h"
#include "events/Event.h"
#include "particles/EmitterData.h"
#include "random/Random.h"
#include "render/DrawList.h"

namespace Engine {

class ParticleEmitter;

class ParticleEffect : public Component {
    BF_COMPONENT(ParticleEffect)
public:
    ParticleEffect();
    ParticleEffect(const ParticleEffect& o);
    ~ParticleEffect() override;

    // Restarts whenever the node becomes active.
    bool playOnActivate = true;
    // Sort key when no DrawGroup is at or above the effect.
    int order = 0;
    int Layer() const { return _layer; }
    void SetLayer(std::string_view drawLayerName);
    void SetLayer(int drawLayerIndex) { _layer = drawLayerIndex; }

    void Play();      // starts if idle; a running effect goes on
    void Restart();   // time 0, particles cleared, replay
    void Stop();      // no more emission; living particles play out, then OnStopped
    bool IsRunning() const { return _running; }
    int ParticleCount() const;

    // Once per run, when emission has ended and the last particle has died. The effect stays as
    // it is (neither disabled nor destroyed).
    Event<>& OnStopped() { return _onStopped; }
    // After every step of a running effect.
    Event<>& OnStep() { return _onStep; }

    // The template's own scale and draw-group settings, as authored: a pooled effect handed out
    // again must not keep the last play's mirror, scale or sorting. Captured when the copy is
    // created; SaveAuthored captures again (after set-up done once at creation, such as the
    // pool's sorting group).
    void RestoreAuthored();
    void SaveAuthored();

    // Builds the emitter children of `root` from data and adds the effect (tools, templates).
    static ParticleEffect* Build(Node& root, const ParticleEffectData& data);
    // A template root named `name` holding the effect, for cloning or pooling.
    static Node* MakeTemplate(const ParticleEffectData& data, std::string name);

    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Driven by the particle phase.
    void Step(float dt);
    void Emit(DrawList& out) const;

    // The emitters' own generator: effects never shift gameplay randomness. Tests seed it.
    static Pcg32& Random();
    static void SeedRandom(uint64_t seed);

private:
    void Emitters(std::vector<ParticleEmitter*>& out) const;
    // Reused by every call that walks the emitters: a running effect allocates nothing per frame.
    // Not copied with the effect (it lists the source's emitters).
    mutable std::vector<ParticleEmitter*> _emitterScratch;
    int _layer;
    uint64_t _creation;
    bool _running = false;
    bool _restartPending = false;
    Event<> _onStopped;
    Event<> _onStep;
    // As authored (captured when the object is created; copies keep the template's).
    bool _authoredSaved = false;
    Vec3 _authoredScale{1, 1, 1};
    bool _authoredHasGroup = false;
    int _authoredGroupLayer = 0, _authoredGroupOrder = 0;
};

}  // namespace Engine
