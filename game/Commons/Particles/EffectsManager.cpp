/*
 * Turns an effect name and a point into a pooled, running Particle. Play does the work: it looks
 * up the template, applies the pile-up cap, takes an instance from the pool, applies the caller's
 * overrides and registers the instance in the grid for that name. Particle later calls back into
 * Unregister when it stops, is deactivated or is destroyed, so the grids hold running plays only.
 * The table must have gone through SetData before a name can be found.
 */
#include "Commons/Particles/EffectsManager.h"

#include "Commons/Particles/Particle.h"
#include "Commons/Tools/PoolManager.h"
#include "Core/ToolKits/Log.h"
#include "assets/Assets.h"
#include "particles/ParticleEffect.h"
#include "render/DrawGroup.h"

namespace Commons::Particles {

using Core::ToolKits::Log;

void EffectsManager::OnCreate() {
    // Published before the table loads, so callers still reach the service when loading fails;
    // each play then logs an unregistered name and returns null.
    Engine::Instance<EffectsManager>::Set(this);
    _existingParticles.reserve(8);
    if (auto data = Engine::Assets::Get<EffectsData>(DefaultDataPath)) SetData(*data);
    else Log::Error("特效表 {} 无法读取，所有特效都不会播放", DefaultDataPath);
}

void EffectsManager::OnDestroying() {
    // Effects still playing hold a handle to the service, which reads as empty from now on.
    Engine::Instance<EffectsManager>::ClearIf(this);
}

void EffectsManager::SetData(EffectsData data) {
    // Play reads only Map(), which Initialize builds, so assigning effectsDataSO without this
    // second step would leave the new mappings unseen.
    effectsDataSO = std::move(data);
    effectsDataSO.Initialize();
}

EffectsManager::Grid& EffectsManager::GridOf(EffectName name) {
    auto it = _spatialGrids.find(name);
    // Grids are made on a name's first play. std::map never moves its elements, so the returned
    // reference survives later insertions.
    if (it == _spatialGrids.end()) it = _spatialGrids.emplace(name, Grid(CellSize)).first;
    return it->second;
}

Particle* EffectsManager::PlayEffect(EffectName effectName, Engine::Vec3 position, const EffectParams& effectParams) {
    return Play(effectName, position, effectParams);
}

Particle* EffectsManager::PlayEffect(EffectName effectName, Engine::Vec3 position, std::string_view sortingLayerName,
                                     int sortingOrder) {
    EffectParams p;
    p.sortingLayerName = std::string(sortingLayerName);
    p.sortingOrder = sortingOrder;
    return Play(effectName, position, p);
}

Particle* EffectsManager::Play(EffectName effectName, Engine::Vec3 position, const EffectParams& effectParams) {
    const auto& map = effectsDataSO.Map();
    auto found = map.find(effectName);
    // A template handle that has gone reads as null and takes the same path as a name missing from
    // the table.
    Particle* templ = found == map.end() ? nullptr : found->second.Get();
    if (!templ) {
        const std::string_view text = EffectNameText(effectName);
        if (text.empty()) Log::Error("特效 {} 未注册！", int(effectName));
        else Log::Error("特效 {} 未注册！", text);
        return nullptr;
    }
    Grid& grid = GridOf(effectName);

    // Pile-up cap: the spot already shows enough of this effect; refresh the oldest instead.
    _existingParticles.clear();
    // Checked before Spawn, so a refused play takes nothing from the pool. With two copies nearby
    // a third is made; with three, one restarts with its old settings and effectParams is ignored.
    if (grid.QueryCount(position, CheckRadius, _existingParticles) >= MaxPileUp) {
        _existingParticles.front()->Reset();
        return nullptr;
    }

    auto* pools = Commons::Tools::PoolManager::Instance();
    if (!pools) {
        Log::Error("特效 {} 无法播放：场景里没有对象池", EffectNameText(effectName));
        return nullptr;
    }
    const std::string& key = templ->GetNode().Name();
    Particle* p = pools->Spawn(templ, Commons::Tools::PoolType::ParticleSystem, Engine::Vec2{position.x, position.y},
                               key, key);
    if (!p) return nullptr;
    // Overrides must follow Spawn: Particle::OnActivate restores the authored scale and sorting
    // and clears the follow target, which would wipe anything set earlier.
    Engine::Node& node = p->GetNode();
    node.SetPosition(position);

    if (effectParams.followTarget) p->Follow(effectParams.followTarget, position);
    if (effectParams.scale != 0)
        node.SetLocalScale({effectParams.scale, effectParams.scale, effectParams.scale});
    Engine::DrawGroup* group = p->SortingGroup();
    if (group) {
        if (!effectParams.sortingLayerName.empty()) group->SetLayer(effectParams.sortingLayerName);
        // Order 0 means "not asked for" and leaves the default of 10, just as scale 0 keeps the
        // template's scale.
        if (effectParams.sortingOrder != 0) group->order = effectParams.sortingOrder;
    }
    if (effectParams.direction == -1) {
        const Engine::Vec3 s = node.LocalScale();
        node.SetLocalScale({s.x, s.y, -1});
    }

    // Registered for this play only: the particle leaves the grid when it stops or is taken away.
    p->LeaveGrid();
    grid.Add(p, {position.x, position.y});
    p->_gridOwner = this;
    p->_gridName = effectName;
    // Keeps the registration point, not the current one: a following effect moves away, but
    // Unregister has to look where Add put it.
    p->_gridPosition = position;
    return p;
}

void EffectsManager::Unregister(Particle& particle, EffectName name, Engine::Vec3 position) {
    // Uses find rather than GridOf, so leaving never creates an empty grid.
    auto it = _spatialGrids.find(name);
    if (it != _spatialGrids.end()) it->second.Remove(&particle, position);
}

size_t EffectsManager::LiveCount(EffectName effectName) const {
    auto it = _spatialGrids.find(effectName);
    return it == _spatialGrids.end() ? 0 : it->second.ItemCount();
}

}  // namespace Commons::Particles
