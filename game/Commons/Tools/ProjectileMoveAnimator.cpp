/*
 * Lends out projectile contexts and calls back each registered one per update. A context goes from
 * NewContext to Register, gets its callback in Update, and returns cleared through Remove. Each
 * context stores its own slot in the flight list, so lookup and removal need no search, but code
 * that moves a flight must rewrite that slot.
 */
#include "Commons/Tools/ProjectileMoveAnimator.h"

#include "Items/Projectiles/Projectile.h"
#include "Items/SkillEffects/ProjectileEffect.h"
#include "log/Log.h"

namespace Commons::Tools {

namespace {
uint64_t gPass = 0;  // counts driver passes; a context stamped with the running pass waits a frame
}

void ProjectileMoveAnimator::OnCreate() {
    Engine::Instance<ProjectileMoveAnimator>::Set(this);
    _flights.reserve(Capacity);
    _processingList.reserve(Capacity);
    _owned.reserve(Capacity);
    _spare.reserve(Capacity);
    if (!projectileBase) projectileBase = Items::Projectiles::Projectile::BuildTemplate();
}

void ProjectileMoveAnimator::OnDestroying() {
    Engine::Instance<ProjectileMoveAnimator>::ClearIf(this);
    // Flights still running hold their effects; they end with the scene.
    for (Flight& f : _flights) {
        f.context->driverSlot = -1;
        f.context->effect.reset();
    }
    _flights.clear();
}

ProjectileContext* ProjectileMoveAnimator::NewContext() {
    if (!_spare.empty()) {
        ProjectileContext* c = _spare.back();
        _spare.pop_back();
        return c;
    }
    // Growing moves the owning pointers, not the contexts, so addresses handed out earlier stay
    // valid.
    if (_owned.size() == _owned.capacity()) Engine::Log::Warning("投射物超过 {} 个，驱动器扩容", _owned.size());
    _owned.push_back(std::make_unique<ProjectileContext>());
    return _owned.back().get();
}

void ProjectileMoveAnimator::Register(ProjectileContext* context, Callback callback) {
    if (!context || !callback || context->driverSlot >= 0) return;
    context->driverSlot = static_cast<int>(_flights.size());
    // Between passes this stores a finished pass's number, so the next Update runs the context;
    // during a pass it equals the running number and is skipped once.
    context->driverStamp = gPass;
    _flights.push_back({context, callback});
}

bool ProjectileMoveAnimator::IsRegistered(const ProjectileContext* context) const {
    return context && context->driverSlot >= 0 && static_cast<size_t>(context->driverSlot) < _flights.size() &&
           _flights[static_cast<size_t>(context->driverSlot)].context == context;
}

void ProjectileMoveAnimator::Remove(ProjectileContext* context) {
    if (!IsRegistered(context)) return;
    const size_t slot = static_cast<size_t>(context->driverSlot);
    if (slot + 1 != _flights.size()) {
        // The last flight fills the gap: removing slot 1 of 5 moves slot 4 to slot 1, so list
        // order is not kept.
        _flights[slot] = _flights.back();
        _flights[slot].context->driverSlot = static_cast<int>(slot);
    }
    _flights.pop_back();
    Release(context);
}

void ProjectileMoveAnimator::Release(ProjectileContext* context) {
    *context = ProjectileContext{};
    _spare.push_back(context);
}

void ProjectileMoveAnimator::Update() {
    ++gPass;
    _processingList.clear();
    for (const Flight& f : _flights) _processingList.push_back(f.context);
    for (size_t i = 0; i < _processingList.size(); ++i) {
        ProjectileContext* c = _processingList[i];
        // Removed earlier in this pass (and perhaps handed out again and registered): not now.
        if (!IsRegistered(c) || c->driverStamp == gPass) continue;
        // The slot is read afresh because an earlier callback's removal may have moved this
        // flight.
        _flights[static_cast<size_t>(c->driverSlot)].callback(*c);
    }
}

}  // namespace Commons::Tools
