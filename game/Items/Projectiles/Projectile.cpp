/*
 * Builds the one template that pooled projectiles are copied from, and hands a finished projectile
 * back to the pool or just switches it off when there is no pool.
 */
#include "Items/Projectiles/Projectile.h"

#include "Commons/Tools/PoolManager.h"
#include "Commons/Tools/SortingLayer.h"
#include "render/Sprites.h"

namespace Items::Projectiles {

void Projectile::Recycle() {
    // Listeners run first, while the projectile is still active and holds its flight state.
    _onRecycle.Raise(this);
    if (auto* pools = Commons::Tools::PoolManager::Instance()) pools->Recycle(this);
    else GetNode().Activate(false);
}

Projectile* Projectile::BuildTemplate() {
    // A handle, not a pointer: if the kept root is ever destroyed, Get gives null and the template
    // is built again.
    static Engine::Handle<Engine::Node> kept;
    if (Engine::Node* n = kept.Get())
        if (Projectile* p = n->Find<Projectile>()) return p;
    Engine::Node* root = Engine::Node::CreateTemplateRoot("Projectile");
    Engine::Node* image = root->CreateChild("Image");
    auto* sprite = image->Add<Engine::SpriteDrawable>();
    sprite->SetLayer("Character");
    sprite->order = 20;  // in front of the characters it flies past
    Engine::Node* shadowNode = root->CreateChild("Shadow");
    auto* shadowSprite = shadowNode->Add<Engine::SpriteDrawable>();
    shadowSprite->SetLayer("Shadow");
    shadowSprite->SetSprite(Engine::Sprites::Find(ShadowSprite));
    shadowNode->SetLocalScale({0.35f, 0.35f, 1});
    auto* p = root->Add<Projectile>();
    p->spriteRenderer = sprite;
    p->shadow = shadowNode;
    kept = root->GetHandle();
    return p;
}

}  // namespace Items::Projectiles
