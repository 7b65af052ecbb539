#pragma once
// The battle scene's object pools. Short-lived scene objects (characters, cards, projectiles,
// particles, equipment, flying icons) are taken from a pool keyed by a string and given back
// instead of being destroyed; each kind lives under a fixed parent chosen by its PoolType. The
// service also keeps the living allies and enemies, hides whole groups of units from drawing and
// lists the active objects under a parent.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Commons/Tools/AllowHidePool.h"
#include "Commons/Tools/IPoolable.h"
#include "Commons/Tools/PoolMember.h"
#include "Commons/Tools/PoolType.h"
#include "core/Core.h"
#include "log/Log.h"

namespace Commons::Tools {

class PoolManager : public Engine::Component {
    BF_COMPONENT(PoolManager)
public:
    static constexpr int MaxPoolSize = 72;  // inactive objects kept per key
    static constexpr Engine::Vec2 DefaultSpawnPosition{0, 10};  // also where returned objects park

    // Parents of the pool types, set by the scene.
    Engine::Ref<Engine::Node> uiCanvas, sceneCanvas, topUICanvas, topSceneCanvas, particleSystems, sceneObjects,
        projectiles, allyUnits, enemyUnits, equipments, sound;

    // Which side a spawned unit belongs to, for the lists of living allies and enemies. The
    // character classes plug their test in; without one nothing is listed.
    enum class UnitSide { None, Ally, Enemy };
    using UnitClassifier = std::function<UnitSide(Engine::Component&)>;
    static void SetUnitClassifier(UnitClassifier classifier);

    class ObjectPool {
    public:
        // Last in, first out.
        std::vector<Engine::Handle<Engine::Component>> InactiveObjects;

        // Pops until an inactive object made from this template turns up. Objects found active
        // (handed out again by a second recycle) and destroyed ones are dropped; objects of another
        // template under the same key are left for their own template.
        template <class T>
        T* GetInactive(const Engine::Node* templateNode);

    private:
        friend class PoolManager;
        bool _warnedMixed = false;
        std::string _key;
    };

    static PoolManager* Instance() { return Engine::Instance<PoolManager>::Get(); }

    // Hands out an object made from the template component. Defaults: pool type UICanvas, the
    // default position, the template's name, and the template's class name as the key.
    template <class T> T* Spawn(T* templ) { return Spawn(templ, PoolType::UICanvas); }
    template <class T> T* Spawn(T* templ, PoolType poolType) { return Spawn(templ, poolType, Engine::Vec2{}); }
    template <class T> T* Spawn(T* templ, PoolType poolType, Engine::Vec2 position) {
        return Spawn(templ, poolType, position, std::string(), DefaultKey(templ));
    }
    template <class T> T* Spawn(T* templ, PoolType poolType, Engine::Vec2 position, std::string objectName) {
        return Spawn(templ, poolType, position, std::move(objectName), DefaultKey(templ));
    }
    template <class T> T* Spawn(T* templ, PoolType poolType, std::string objectName) {
        return Spawn(templ, poolType, Engine::Vec2{}, std::move(objectName), DefaultKey(templ));
    }
    template <class T> T* Spawn(T* templ, PoolType poolType, std::string objectName, std::string poolKey) {
        return Spawn(templ, poolType, Engine::Vec2{}, std::move(objectName), std::move(poolKey));
    }
    // Names by reference: an effect played every frame must not copy its pool key each time.
    template <class T>
    T* Spawn(T* templ, PoolType poolType, Engine::Vec2 position, const std::string& objectName,
             const std::string& poolKey);

    // Takes an object back into its pool.
    void Recycle(Engine::Component* instance);

    // The parent of a pool type; None is the scene root (null).
    Engine::Node* GetParent(PoolType poolType) const;
    // Hides (true) or shows the drawing of a whole group; its members keep running.
    void HideParent(AllowHidePool parent, bool hide);
    // The active objects of type T directly under the pool type's parent, in child order.
    // results is always emptied first; false (with the empty list) when the parent has no children.
    template <class T>
    bool GetAllActive(PoolType poolType, std::vector<T*>& results) const;

    const std::vector<Engine::Handle<Engine::Component>>& ActiveAllies() const { return _activeAllies; }
    const std::vector<Engine::Handle<Engine::Component>>& ActiveEnemies() const { return _activeEnemies; }
    // Inactive objects waiting under a key (0 for an unknown key).
    size_t PooledCount(const std::string& poolKey) const;
    // The key and the number of waiting objects of the fullest pool ({"", 0} with no pool), for
    // checks that the pools stay within their cap under long play.
    std::pair<std::string, size_t> LargestPool() const;

    void OnCreate() override;
    void OnDestroying() override;

private:
    template <class T> static std::string DefaultKey(T* templ) { return templ ? templ->TypeName() : std::string(); }
    template <class T>
    T* CreateNewInstance(T* templ, Engine::Vec2 position, const std::string& objectName, PoolType poolType,
                         const std::string& poolKey);
    ObjectPool& PoolFor(const std::string& poolKey);
    void LogMissingTemplate(PoolType poolType) const;
    // Spawn steps 6 to 8: parent, position, activation, the spawn hook and the side lists.
    void HandOut(Engine::Component& object, PoolType poolType, Engine::Vec2 position);
    void MaintainPoolSize(ObjectPool& pool);
    static int ComponentIndex(const Engine::Node& node, const Engine::Component* c);

    std::map<std::string, ObjectPool> _objectPools;
    std::vector<Engine::Handle<Engine::Component>> _activeAllies;
    std::vector<Engine::Handle<Engine::Component>> _activeEnemies;
};

// ---- template implementations -------------------------------------------------------------------
template <class T>
T* PoolManager::ObjectPool::GetInactive(const Engine::Node* templateNode) {
    for (size_t i = InactiveObjects.size(); i-- > 0;) {
        Engine::Component* c = InactiveObjects[i].Get();
        if (c && templateNode) {
            const PoolMember* member = c->GetNode().Find<PoolMember>();
            const Engine::Node* source = member ? member->sourceTemplate.Get() : nullptr;
            if (source && source != templateNode) {
                if (!_warnedMixed) {
                    _warnedMixed = true;
                    Engine::Log::Warning("对象池 {} 混用了不同模板，请为每个模板使用独立的池键", _key);
                }
                continue;
            }
        }
        InactiveObjects.erase(InactiveObjects.begin() + static_cast<std::ptrdiff_t>(i));
        if (!c || c->GetNode().ActiveFlag()) continue;
        if (T* t = dynamic_cast<T*>(c)) return t;
        return c->GetNode().Find<T>();  // null when the object holds no T: it is dropped
    }
    return nullptr;
}

template <class T>
T* PoolManager::Spawn(T* templ, PoolType poolType, Engine::Vec2 position, const std::string& objectName,
                      const std::string& poolKey) {
    if (!templ) {
        LogMissingTemplate(poolType);
        return nullptr;
    }
    ObjectPool& pool = PoolFor(poolKey);
    T* object = pool.template GetInactive<T>(&templ->GetNode());
    if (position.SqrLength() < 1e-10f) position = DefaultSpawnPosition;
    if (!object) object = CreateNewInstance(templ, position, objectName, poolType, poolKey);
    if (!object) return nullptr;
    HandOut(*object, poolType, position);
    return object;
}

template <class T>
T* PoolManager::CreateNewInstance(T* templ, Engine::Vec2 position, const std::string& objectName, PoolType poolType,
                                  const std::string& poolKey) {
    const Engine::Node& source = templ->GetNode();
    Engine::Handle<Engine::Node> made =
        Engine::Clone(source, GetParent(poolType), objectName.empty() ? source.Name() : objectName);
    Engine::Node* node = made.Get();
    if (!node) return nullptr;
    node->SetLocalPosition({position, 0});
    PoolMember* member = node->GetOrAdd<PoolMember>();
    member->poolKey = poolKey;
    member->poolType = poolType;
    member->sourceTemplate = Engine::Handle<Engine::Node>(const_cast<Engine::Node*>(&source));
    // The copy of the template's own component (same place in the component list).
    int index = ComponentIndex(source, templ);
    if (index >= 0 && static_cast<size_t>(index) < node->ComponentCount())
        if (T* t = dynamic_cast<T*>(node->ComponentAt(static_cast<size_t>(index)))) return t;
    return node->Find<T>();
}

template <class T>
bool PoolManager::GetAllActive(PoolType poolType, std::vector<T*>& results) const {
    results.clear();
    Engine::Node* parent = GetParent(poolType);
    if (!parent || parent->ChildCount() == 0) return false;
    for (size_t i = 0; i < parent->ChildCount(); ++i) {
        Engine::Node* child = parent->ChildAt(i);
        if (!child || !child->ActiveFlag() || child->IsDestroyed()) continue;
        if (T* t = child->Find<T>()) results.push_back(t);
    }
    return true;
}

}  // namespace Commons::Tools
