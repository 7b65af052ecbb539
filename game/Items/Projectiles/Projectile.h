#pragma once
// The pooled object every flying projectile is: an image node that flight moves and turns, and a
// ground-shadow node. All projectiles share one template and differ only in sprite, scale,
// rotation and whether the shadow shows.
#include "Commons/Tools/IPoolable.h"
#include "core/Core.h"
#include "events/Event.h"
#include "render/SpriteDrawable.h"

namespace Items::Projectiles {

class Projectile : public Engine::Component, public Commons::Tools::IPoolable {
    BF_COMPONENT(Projectile)
public:
    static constexpr const char* PoolKey = "Projectile";
    static constexpr const char* ShadowSprite = "board_shadow";

    Projectile() = default;
    // A copy keeps the template's parts (remapped into the copy); listeners are per object.
    Projectile(const Projectile& o) : Component(o), spriteRenderer(o.spriteRenderer), shadow(o.shadow) {}

    Engine::Ref<Engine::SpriteDrawable> spriteRenderer;  // on the image child
    Engine::Ref<Engine::Node> shadow;                   // the ground-shadow child

    Engine::Event<Projectile*>& OnRecycle() { return _onRecycle; }
    // Tells the listeners, then goes back to the pool.
    void Recycle();

    void Spawn() override {}
    void Return() override {}

    // The shared template: a root with this component, an "Image" child drawing on "Character" and
    // a "Shadow" child on "Shadow". Kept for the run.
    static Projectile* BuildTemplate();

private:
    Engine::Event<Projectile*> _onRecycle;
};

}  // namespace Items::Projectiles
