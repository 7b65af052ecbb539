#pragma once
// The one per-frame driver of every projectile in flight: each registered context gets its
// callback once a frame. The pass runs over a snapshot, so a callback may remove its own context
// (on arrival) or others; a context registered during the pass first runs in the next frame.
// Contexts come from the driver and go back to it, and both lists are sized for 2048 flights, so
// steady play allocates nothing here.
#include <memory>
#include <vector>

#include "Commons/Tools/ProjectileContext.h"
#include "core/Core.h"

namespace Items::Projectiles {
class Projectile;
}

namespace Commons::Tools {

class ProjectileMoveAnimator : public Engine::Component {
    BF_COMPONENT(ProjectileMoveAnimator)
public:
    static constexpr int Capacity = 2048;
    using Callback = void (*)(ProjectileContext& context);

    ProjectileMoveAnimator() = default;
    // A copy takes the authored template only; flights belong to one driver.
    ProjectileMoveAnimator(const ProjectileMoveAnimator& o) : Component(o), projectileBase(o.projectileBase) {}

    static ProjectileMoveAnimator* Instance() { return Engine::Instance<ProjectileMoveAnimator>::Get(); }

    // The projectile template every effect launches copies of. Built on creation when the scene
    // gives none.
    Engine::Ref<Items::Projectiles::Projectile> projectileBase;

    // A clean context to fill and register (reused from earlier flights).
    ProjectileContext* NewContext();
    // Starts calling callback(context) every frame. A context already registered keeps its first
    // callback.
    void Register(ProjectileContext* context, Callback callback);
    // Stops it and takes the context back; the caller must not use it afterwards. Removing a
    // context that is not registered does nothing.
    void Remove(ProjectileContext* context);
    bool IsRegistered(const ProjectileContext* context) const;
    size_t InFlight() const { return _flights.size(); }
    size_t SpareContexts() const { return _spare.size(); }

    void OnCreate() override;
    void Update() override;
    void OnDestroying() override;

private:
    struct Flight {
        ProjectileContext* context;
        Callback callback;
    };
    void Release(ProjectileContext* context);

    std::vector<Flight> _flights;                 // the projectiles in flight and their handlers
    std::vector<ProjectileContext*> _processingList;  // this frame's snapshot
    std::vector<std::unique_ptr<ProjectileContext>> _owned;
    std::vector<ProjectileContext*> _spare;
};

}  // namespace Commons::Tools
