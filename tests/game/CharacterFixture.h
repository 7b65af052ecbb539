/*
 * Sets up the smallest world a character can fight in and hands it to the tests as two fixtures.
 * Battle builds a pool service and one template per side; its spawn helpers take a character from
 * the pool and then initialize it from the shared record, so a test that wants other stats changes
 * the record before it spawns. Field adds the game manager and the measured board on top, for
 * characters that come from the real factory. The probes append the names of their hooks to one
 * list that each setup empties, and time passes only when a test steps the app.
 */
#pragma once
// A small battle for character tests: the pool service with an ally and an enemy parent, and one
// template per side with the child nodes every character needs. The characters record their hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Characters/Common/Character.h"
#include "Characters/Controller/CombatController.h"
#include "Characters/Controller/EventManager.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/Tools/LayerFilter.h"
#include "Commons/Tools/PoolManager.h"
#include "Items/Cards/CardData.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/BoardBuilder.h"
#include "random/Random.h"
#include "app/TestApp.h"
#include "core/Config.h"
#include "log/Log.h"
#include "physics/Collider.h"
#include "physics/Layers.h"

namespace CharacterTest {

// The static sits in an inline function, so all test sources that include this header share one
// list. It outlives a single test, which is why Battle::SetUp clears it.
inline std::vector<std::string>& Hooks() {
    static std::vector<std::string> hooks;
    return hooks;
}

// The side is a template argument, so both probes share this code and differ only in what
// characterType returns.
template <Characters::Common::CharacterType Side>
class Probe : public Characters::Common::Character {
public:
    Characters::Common::CharacterType characterType() const override { return Side; }
    std::string GetDeathAnimationName() override { return "default/death"; }
    // Hands out the path the test stored beforehand; if none was set, the character gets a
    // default-constructed one.
    void GenerateMovePath(Characters::Controller::MovePath& path) override { path = plannedPath; }
    void OnAwake() override { Record("awake"); }
    void OnSpawn() override { Record("spawn"); }
    void OnStatsInitialized() override { Record("stats"); }
    void OnStart() override { Record("start"); }
    // The per-frame hooks stay out of the list unless a test asks for them, otherwise they would
    // bury the one-off life cycle entries.
    void OnUpdate() override { if (recordUpdates) Record("update"); }
    void OnDeath() override { Record("death"); }
    void OnReturn() override { Record("return"); }
    void TransitionToMove() override { if (recordUpdates) Record("move"); }

    Characters::Controller::MovePath plannedPath;
    bool recordUpdates = false;

private:
    void Record(const char* what) { Hooks().push_back(what); }
};

class AllyProbe : public Probe<Characters::Common::CharacterType::Ally> {
    BF_COMPONENT(AllyProbe)
};
class EnemyProbe : public Probe<Characters::Common::CharacterType::Enemy> {
    BF_COMPONENT(EnemyProbe)
};

// A template with the authored children of a character on the given body layer.
template <class T>
T* MakeTemplate(const char* name, const char* bodyLayer) {
    // Has to come before the first lookup of a layer by name below.
    Commons::Tools::LayerFilter::RegisterLayers();
    Engine::Node* root = Engine::Node::CreateTemplateRoot(name);
    root->SetLayer(Engine::Layers::Index(bodyLayer));
    Engine::Node* skeleton = root->CreateChild("Skeleton");
    skeleton->Add<Engine::SpriteDrawable>();
    Engine::Node* body = root->CreateChild("RayCollider");
    body->SetLayer(Engine::Layers::Index(bodyLayer));
    body->Add<Engine::Collider>(Engine::Collider::Circle{0.5f, {}});
    Engine::Node* head = root->CreateChild("HeadFollower");
    head->SetLocalPosition({0, 1.5f, 0});
    // Sits under the head node, so it moves with the head; its place in the tree is the path
    // HeadFollower/ButtonCollider.
    Engine::Node* button = head->CreateChild("ButtonCollider");
    button->SetLayer(Engine::Layers::Index("Clickable"));
    button->Add<Engine::Collider>(Engine::Collider::Box{{1, 1}, {}});
    root->CreateChild("ChestFollower")->SetLocalPosition({0, 0.8f, 0});
    // Added last, so the child nodes already exist when the component joins the root.
    T* t = root->Add<T>();
    t->attackTargetLayer = Engine::Layers::Index(bodyLayer);
    return t;
}

// With a critical chance of 0 and a multiplier of 1, critical hits can't disturb expected damage.
// Tests that need them raise both values before spawning.
inline Items::Cards::CardData MakeRecord(float health, float defense = 0, float attRange = 3) {
    Items::Cards::CardData d;
    d.charId = "Probe";
    d.charName = "探针";
    d.commonStats.attack = 10;
    d.commonStats.defense = defense;
    d.commonStats.health = health;
    d.commonStats.attSpeed = 1;
    d.commonStats.attRange = attRange;
    d.commonStats.critRate = 0;
    d.commonStats.critMult = 1;
    d.commonStats.moveSpeed = 1;
    return d;
}

// GoogleTest builds a new fixture object for each test, so the app and the record start fresh. The
// pointers are plain references to engine objects and are not deleted here.
struct Battle : ::testing::Test {
    Engine::TestApp app;
    Commons::Tools::PoolManager* pools = nullptr;
    AllyProbe* allyTemplate = nullptr;
    EnemyProbe* enemyTemplate = nullptr;
    Items::Cards::CardData record = MakeRecord(100);

    void SetUp() override {
        Engine::Log::SetEcho(false);
        Engine::Config::rethrowGameErrors = true;
        Hooks().clear();
        pools = Engine::Node::CreateRoot("Pools")->Add<Commons::Tools::PoolManager>();
        pools->allyUnits = Engine::Node::CreateRoot("AllyUnits");
        pools->enemyUnits = Engine::Node::CreateRoot("EnemyUnits");
        allyTemplate = MakeTemplate<AllyProbe>("Ally_Probe", "Ally");
        enemyTemplate = MakeTemplate<EnemyProbe>("Enemy_Probe", "Enemy");
    }
    void TearDown() override { Engine::Log::SetEcho(true); }

    template <class T>
    T* SpawnAt(T* templ, Commons::Tools::PoolType type, Engine::Vec2 at, UI::Cell* cell = nullptr) {
        // Spawning only takes the object from the pool; the stats, cell and position arrive with
        // Initialize. A null from the pool is passed on to the caller uninitialized.
        T* c = pools->Spawn(templ, type, at);
        if (c) c->Initialize(&record, cell, at);
        return c;
    }
    AllyProbe* SpawnAlly(Engine::Vec2 at = {-5, 0}, UI::Cell* cell = nullptr) {
        return SpawnAt(allyTemplate, Commons::Tools::PoolType::Ally, at, cell);
    }
    EnemyProbe* SpawnEnemy(Engine::Vec2 at) { return SpawnAt(enemyTemplate, Commons::Tools::PoolType::Enemy, at); }
};

// The battle board without its art, measured, with its battle manager (which holds the shipped
// definition lists) and a fixed seed: characters spawned through the factory walk real rows.
struct Field : Battle {
    Manager::GameManager* game = nullptr;
    void SetUp() override {
        Battle::SetUp();
        game = Engine::Node::CreateRoot("GameManager")->Add<Manager::GameManager>();
        Manager::Scenes::BoardBuilder::Build(false);
        // One frame runs before the seed is set, so random draws made while building the board
        // don't shift the sequence a test sees.
        app.Step();
        Engine::Random::Seed(12);
    }
    // Frames until the condition holds (at most `limit`); the frames it took, or -1.
    template <class F>
    int RunUntil(F&& done, int limit = 3000) {
        // The condition is checked before each step, so one that already holds returns 0 and costs
        // no frame. With a limit of 600 there are at most 600 steps and 601 checks, the last one
        // after the loop.
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            app.Step();
        }
        return done() ? limit : -1;
    }
};

}  // namespace CharacterTest
