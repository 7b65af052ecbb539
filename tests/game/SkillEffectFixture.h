#pragma once
// The character battle plus what skill effects need: the projectile driver and its pool parent,
// an effect read from a JSON snippet, and a test sprite.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "CharacterFixture.h"
#include "Characters/Controller/BuffController.h"
#include "Commons/Tools/ProjectileMoveAnimator.h"
#include "Items/SkillEffects/ProjectileEffect.h"
#include "assets/JsonField.h"
#include "random/Random.h"
#include "render/Sprites.h"

namespace SkillTest {

using Items::SkillEffects::ProjectileEffect;

// An effect from JSON text; every complaint of the reader is counted in `errors`.
inline std::shared_ptr<ProjectileEffect> EffectFromJson(const std::string& text, int* errors = nullptr) {
    Engine::JsonDocument doc("test-effect.json", nlohmann::json::parse(text));
    auto e = ProjectileEffect::Load(doc.Root());
    if (errors) *errors = doc.Errors();
    return e;
}

struct SkillBattle : CharacterTest::Battle {
    Commons::Tools::ProjectileMoveAnimator* driver = nullptr;
    int32_t seed = 20261226;

    void SetUp() override {
        Battle::SetUp();
        Engine::Random::Seed(seed);
        pools->projectiles = Engine::Node::CreateRoot("Projectiles");
        driver = Engine::Node::CreateRoot("ProjectileDriver")->Add<Commons::Tools::ProjectileMoveAnimator>();
        static const uint8_t white[4 * 4 * 4] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                                 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                                 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                                 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                                 255, 255, 255, 255, 255, 255, 255, 255};
        Engine::Sprites::Add("test_ball", 4, 4, white);
        app.Step();  // the driver starts
    }

    size_t ProjectilesUnderParent() const { return pools->projectiles->ChildCount(); }
};

}  // namespace SkillTest
