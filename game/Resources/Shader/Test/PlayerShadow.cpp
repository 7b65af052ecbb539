/*
 * Passes the texture of this object's own sprite to the shadow's material once at start, and does
 * nothing when the shadow node, either drawable or the sprite is missing.
 */
#include "Resources/Shader/Test/PlayerShadow.h"

#include "render/Material.h"
#include "render/SpriteDrawable.h"

namespace Resources::Shader::Test {

void PlayerShadow::Start() {
    Engine::Node* node = shadow.Get();
    if (!node) return;
    const Engine::SpriteDrawable* own = GetNode().Find<Engine::SpriteDrawable>();
    Engine::SpriteDrawable* target = node->Find<Engine::SpriteDrawable>();
    if (!own || !own->GetSprite() || !target) return;
    // Looked up once and shared by all instances.
    static const int playerTex = Engine::PropId("_PlayerTex");
    target->MaterialCopy()->SetTexture(playerTex, own->GetSprite()->texture);
}

}  // namespace Resources::Shader::Test
