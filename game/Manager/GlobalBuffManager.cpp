/*
 * Holds the buff cards' gains per side and answers lookups into them. Creation registers the
 * component both as the shared instance and as the buff controllers' card source; start-up and
 * teardown act only for the component that won that registration.
 */
#include "Manager/GlobalBuffManager.h"

#include "Characters/Controller/BuffController.h"
#include "Core/ToolKits/Log.h"
#include "Items/SkillEffects/ProjectileEffect.h"

namespace Manager {

using Characters::Controller::BuffController;

void GlobalBuffManager::OnCreate() {
    // A second store returns before _isInstance is set, so its own Start and destruction never
    // touch the first one's registration.
    if (Instance() && Instance() != this) {
        Core::ToolKits::Log::Warning("GlobalBuffManager: 场景中已有一个全局增益管理器，忽略 {}", GetNode().Name());
        return;
    }
    Engine::Instance<GlobalBuffManager>::Set(this);
    _isInstance = true;
    BuffController::SetBuffCardSource(this);
}

void GlobalBuffManager::Start() {
    if (_isInstance) ClearAllGlobalEffect();
}

void GlobalBuffManager::OnDestroying() {
    if (!_isInstance) return;
    // Characters returned after the store is gone get and lose nothing, instead of reading it.
    if (BuffController::BuffCardSource() == this) BuffController::SetBuffCardSource(nullptr);
    Engine::Instance<GlobalBuffManager>::ClearIf(this);
    _isInstance = false;
}

void GlobalBuffManager::ClearAllGlobalEffect() {
    // Destroys the per-side vectors, so pointers returned earlier by the two getters below dangle
    // after this.
    GlobalModifiers.clear();
    GlobalSkillEffects.clear();
}

GlobalBuffManager::SkillEffectPtr GlobalBuffManager::FindSkillEffect(CharacterType side,
                                                                     const std::string& effectId) const {
    auto it = GlobalSkillEffects.find(side);
    if (it == GlobalSkillEffects.end()) return nullptr;
    for (const SkillEffectPtr& e : it->second)
        if (e && e->effectId == effectId) return e;
    return nullptr;
}

const std::vector<Characters::Common::StatsModifierPtr>* GlobalBuffManager::GlobalModifiersOf(CharacterType side) const {
    auto it = GlobalModifiers.find(side);
    // Points into the map itself: entries for other sides can be added without moving this vector,
    // but appending to it may invalidate a running loop.
    return it == GlobalModifiers.end() ? nullptr : &it->second;
}

const std::vector<GlobalBuffManager::SkillEffectPtr>* GlobalBuffManager::GlobalSkillEffectsOf(CharacterType side) const {
    auto it = GlobalSkillEffects.find(side);
    return it == GlobalSkillEffects.end() ? nullptr : &it->second;
}

}  // namespace Manager
