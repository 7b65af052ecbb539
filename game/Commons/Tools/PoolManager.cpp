/*
 * Moves objects between the running scene and per-key stacks of inactive ones. Spawn, a template
 * in the header, takes a matching object from the stack or clones the template, and both paths end
 * in HandOut, which parents, places and activates the object and lists it by side. Recycle
 * reverses this, finding the pool through the PoolMember that cloning put on the node, so an
 * object without one cannot be taken back.
 */
#include "Commons/Tools/PoolManager.h"

#include <algorithm>
#include <stdexcept>

#include "render/DrawGroup.h"

namespace Commons::Tools {

namespace {
// Built on first use, so a classifier can be set before any manager exists, and it is shared by
// all managers.
PoolManager::UnitClassifier& Classifier() {
    static PoolManager::UnitClassifier c;
    return c;
}

const char* PoolTypeName(PoolType t) {
    switch (t) {
        case PoolType::None: return "None";
        case PoolType::Projectile: return "Projectile";
        case PoolType::ParticleSystem: return "ParticleSystem";
        case PoolType::SceneObject: return "SceneObject";
        case PoolType::TopUICanvas: return "TopUICanvas";
        case PoolType::TopSceneCanvas: return "TopSceneCanvas";
        case PoolType::SceneCanvas: return "SceneCanvas";
        case PoolType::UICanvas: return "UICanvas";
        case PoolType::Ally: return "Ally";
        case PoolType::Enemy: return "Enemy";
        case PoolType::Equip: return "Equip";
        case PoolType::Sound: return "Sound";
    }
    return "?";
}

void RemoveHandle(std::vector<Engine::Handle<Engine::Component>>& list, const Engine::Component* c) {
    // Every recycled projectile passes here and both lists are long on a full board: the handles are
    // compared by slot and generation, which is what resolving them would decide, without resolving.
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const auto& h) { return h.Slot() == c->Slot() && h.Generation() == c->Generation(); });
    // Finding nothing is normal, since Recycle tries both side lists for each object.
    if (it != list.end()) list.erase(it);
}
}  // namespace

void PoolManager::SetUnitClassifier(UnitClassifier classifier) { Classifier() = std::move(classifier); }

void PoolManager::OnCreate() { Engine::Instance<PoolManager>::Set(this); }

void PoolManager::OnDestroying() { Engine::Instance<PoolManager>::ClearIf(this); }

Engine::Node* PoolManager::GetParent(PoolType poolType) const {
    switch (poolType) {
        case PoolType::None: return nullptr;
        case PoolType::Projectile: return projectiles.Get();
        case PoolType::ParticleSystem: return particleSystems.Get();
        case PoolType::SceneObject: return sceneObjects.Get();
        case PoolType::TopUICanvas: return topUICanvas.Get();
        case PoolType::TopSceneCanvas: return topSceneCanvas.Get();
        case PoolType::SceneCanvas: return sceneCanvas.Get();
        case PoolType::UICanvas: return uiCanvas.Get();
        case PoolType::Ally: return allyUnits.Get();
        case PoolType::Enemy: return enemyUnits.Get();
        case PoolType::Equip: return equipments.Get();
        case PoolType::Sound: return sound.Get();
    }
    return uiCanvas.Get();  // an undeclared type falls back to the interface canvas
}

// Creates the pool on first use of a key. Map insertions do not move existing elements, so the
// returned reference stays valid while other pools are added.
PoolManager::ObjectPool& PoolManager::PoolFor(const std::string& poolKey) {
    auto it = _objectPools.find(poolKey);
    if (it == _objectPools.end()) {
        it = _objectPools.emplace(poolKey, ObjectPool{}).first;
        it->second._key = poolKey;
    }
    return it->second;
}

size_t PoolManager::PooledCount(const std::string& poolKey) const {
    auto it = _objectPools.find(poolKey);
    return it == _objectPools.end() ? 0 : it->second.InactiveObjects.size();
}

// Only a strictly larger pool replaces the current best, so among equals the first key in map
// order wins: with "a" and "b" both at 3, "a" is returned. If all pools are empty the key stays
// empty.
std::pair<std::string, size_t> PoolManager::LargestPool() const {
    std::pair<std::string, size_t> largest{std::string(), 0};
    for (const auto& [key, pool] : _objectPools)
        if (pool.InactiveObjects.size() > largest.second) largest = {key, pool.InactiveObjects.size()};
    return largest;
}

void PoolManager::LogMissingTemplate(PoolType poolType) const {
    Engine::Log::Error("Spawning [{}] with pool type [{}]", NodePtr() ? GetNode().Name() : std::string(),
                       PoolTypeName(poolType));
}

// Lets CreateNewInstance find the clone's counterpart of the template component by position, which
// matters when a node holds several components of one type.
int PoolManager::ComponentIndex(const Engine::Node& node, const Engine::Component* c) {
    for (size_t i = 0; i < node.ComponentCount(); ++i)
        if (node.ComponentAt(i) == c) return static_cast<int>(i);
    return -1;
}

// The parent is set before the position, so the position given is the one that stands, and the
// object is active before its Spawn hook runs. The side is asked last, after that hook.
void PoolManager::HandOut(Engine::Component& object, PoolType poolType, Engine::Vec2 position) {
    Engine::Node& node = object.GetNode();
    node.SetParent(GetParent(poolType), true);
    node.SetPosition({position, 0});
    node.Activate(true);
    if (auto* poolable = dynamic_cast<IPoolable*>(&object)) poolable->Spawn();
    // Calling an empty std::function would throw, so without a classifier the side lists are left
    // alone.
    if (Classifier()) {
        switch (Classifier()(object)) {
            case UnitSide::Ally: _activeAllies.emplace_back(&object); break;
            case UnitSide::Enemy: _activeEnemies.emplace_back(&object); break;
            case UnitSide::None: break;
        }
    }
}

void PoolManager::Recycle(Engine::Component* instance) {
    if (!instance) {
        Engine::Log::Warning("Recycling null instance");
        return;
    }
    Engine::Node& node = instance->GetNode();
    PoolMember* member = node.Find<PoolMember>();
    if (!member) {
        Engine::Log::Warning("回收对象未包含PoolMember组件");
        return;
    }
    // Key and type date from the cloning. Reuse under another pool type does not update them, so
    // the object returns to its original parent.
    const PoolType poolType = member->poolType;
    const std::string& key = member->poolKey;  // the member outlives this call
    if (_objectPools.find(key) == _objectPools.end())
        Engine::Log::Error("Recycle Fail: {} to new pool: {}", node.Name(), key);
    ObjectPool& pool = PoolFor(key);

    // Both lists are searched instead of asking the classifier again, whose answer may have
    // changed since the spawn.
    RemoveHandle(_activeAllies, instance);
    RemoveHandle(_activeEnemies, instance);

    node.SetPosition({DefaultSpawnPosition, 0});
    node.SetRotation(0);
    node.Activate(false);
    // An object of type None stays under its current parent.
    if (poolType != PoolType::None) node.SetParent(GetParent(poolType), true);

    pool.InactiveObjects.emplace_back(instance);
    MaintainPoolSize(pool);
    if (auto* poolable = dynamic_cast<IPoolable*>(instance)) poolable->Return();
}

void PoolManager::MaintainPoolSize(ObjectPool& pool) {
    // The excess is destroyed from the top, so a full pool destroys the object just returned.
    while (pool.InactiveObjects.size() > static_cast<size_t>(MaxPoolSize)) {
        // A handle whose object is already gone is just popped. With 72 waiting, one more return
        // makes 73 and the loop runs once.
        Engine::Component* c = pool.InactiveObjects.back().Get();
        pool.InactiveObjects.pop_back();
        if (c) Engine::Destroy(&c->GetNode());
    }
}

void PoolManager::HideParent(AllowHidePool parent, bool hide) {
    Engine::Node* node = nullptr;
    switch (parent) {
        case AllowHidePool::AllyUnits: node = allyUnits.Get(); break;
        case AllowHidePool::EnemyUnits: node = enemyUnits.Get(); break;
        case AllowHidePool::Projectiles: node = projectiles.Get(); break;
        // A value outside the enum, such as a cast 3, throws, while a missing parent or group
        // below is only logged.
        default: throw std::out_of_range("parent");
    }
    if (!node) {
        Engine::Log::Warning("HideParent: 分组 {} 没有父节点", static_cast<int>(parent));
        return;
    }
    Engine::DrawGroup* group = node->Find<Engine::DrawGroup>();
    if (!group) {
        Engine::Log::Warning("HideParent: {} 没有 DrawGroup", node->Name());
        return;
    }
    // The flag is passed on unreversed because an enabled DrawGroup is what hides the members.
    group->SetEnabled(hide);
}

}  // namespace Commons::Tools
