#include "Manager/Scenes/GameSceneBuilder.h"

#include <fmt/format.h>

#include "Characters/Allies/StandIn_A1.h"
#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/Character.h"
#include "Commons/Tools/LayerFilter.h"
#include "Commons/Particles/EffectsManager.h"
#include "Commons/Tools/PoolManager.h"
#include "Commons/Tools/SortingLayer.h"
#include "Core/ToolKits/Log.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/BoardBuilder.h"
#include "Manager/Scenes/AutoBattleStart.h"
#include "UI/Popups/SettingPopupBuilder.h"
#include "Manager/Scenes/BoardPreview.h"
#include "Manager/Scenes/EnemySpawnManager.h"
#include "UI/CellManager.h"
#include "assets/Assets.h"
#include "camera/Camera.h"
#include "render/DrawGroup.h"
#include "render/SpriteDrawable.h"
#include "scenes/Scenes.h"

namespace Manager::Scenes {

using Engine::Node;
using Engine::Vec2;
using Commons::Tools::SortingLayer;

namespace {

// Draw orders of the scenery on the background layer, back to front (the lawn and the cells'
// guides and markers sit between the hedge's hills and the hedge).
enum Order { Sky = 0, Clouds = 1, Hills = 2, Earth = 2, Hedge = 4, Path = 5, House = 6 };

Engine::SpriteDrawable* Sprite(Node* parent, const std::string& name, const char* sprite, Vec2 at, int order,
                               Engine::Vec3 scale = {1, 1, 1}) {
    Node* n = parent->CreateChild(name);
    n->SetPosition({at, 0});
    n->SetLocalScale(scale);
    auto* d = n->Add<Engine::SpriteDrawable>();
    d->SetSprite(sprite);
    d->SetLayer(SortingLayer::Background);
    d->order = order;
    return d;
}

// A quad sprite drawn onto the world quad (bottom-left, bottom-right, top-right, top-left).
Engine::SpriteDrawable* Quad(Node* parent, const std::string& name, const char* sprite,
                             const std::array<Vec2, 4>& corners, int order, Engine::Color color = Engine::Color::White()) {
    Vec2 center{};
    for (const Vec2& c : corners) center = center + c * 0.25f;
    auto* d = Sprite(parent, name, sprite, center, order);
    d->color = color;
    if (d->GetSprite() && d->GetSprite()->vertices.size() == 4)
        for (const Vec2& c : corners) d->Geometry().positions.push_back(c - center);
    return d;
}

// Repeats a strip sprite from x0 to x1 with its pivot at height y.
void Strip(Node* parent, const char* name, const char* sprite, float x0, float x1, float y, int order) {
    const Engine::Sprite* s = Engine::Sprites::Find(sprite);
    const float w = s ? s->WorldSize().x : 2.0f;
    int i = 0;
    for (float x = x0; x < x1 + w; x += w * 0.995f, ++i) Sprite(parent, fmt::format("{} ({})", name, i), sprite, {x, y}, order);
}

}  // namespace

void GameSceneBuilder::BuildScenery() {
    Node* scenery = Node::CreateRoot("Scenery");

    // Sky over the whole pan range, hills and clouds behind the hedge.
    Sprite(scenery, "Sky", "board_sky", {0, 4.0f}, Sky, {60.0f / 0.64f, 10.0f / 2.56f, 1});
    Strip(scenery, "Hills", "board_hills", -24, 26, 2.55f, Hills);
    Sprite(scenery, "Cloud (0)", "board_cloud", {-4.5f, 4.6f}, Clouds);
    Sprite(scenery, "Cloud (1)", "board_cloud", {5.8f, 4.2f}, Clouds, {0.8f, 0.8f, 1});
    Sprite(scenery, "Cloud (2)", "board_cloud", {-14.0f, 4.8f}, Clouds, {0.7f, 0.7f, 1});

    // Around the lawn: a sandy lane in front of the house on the left, and on the right, beyond
    // the last column, the rough field the enemies come in through.
    const auto firstTop = BoardBuilder::CellCorners(0, 0);
    const auto firstBottom = BoardBuilder::CellCorners(5, 0);
    const auto lastTop = BoardBuilder::CellCorners(0, 11);
    const auto lastBottom = BoardBuilder::CellCorners(5, 11);
    const Engine::Color sand{0.886f, 0.808f, 0.651f, 1};
    const Engine::Color field{0.455f, 0.643f, 0.255f, 1};
    Quad(scenery, "HouseLane", "board_tile",
         {Vec2{-24.0f, firstBottom[0].y}, firstBottom[0], firstTop[3], Vec2{-24.0f, firstTop[3].y}}, Earth, sand);
    Quad(scenery, "EnemyEntry", "board_tile",
         {lastBottom[1], Vec2{26.0f, lastBottom[1].y}, Vec2{26.0f, lastTop[2].y}, lastTop[2]}, Earth, field);

    // The hedge along the top of the lawn and the path along its front.
    Strip(scenery, "HedgeShade", "board_hedge_shadow", -13.0f, 26.0f, firstTop[3].y, Hedge);
    Strip(scenery, "Hedge", "board_hedge", -13.0f, 26.0f, firstTop[3].y - 0.12f, Hedge);
    Strip(scenery, "Path", "board_path", -24.0f, 26.0f, firstBottom[0].y + 0.14f, Path);
    Strip(scenery, "LawnEdge", "board_lawn_edge", -24.0f, 26.0f, firstBottom[0].y + 0.02f, Path);
    int flower = 0;
    for (float x = -9.0f; x < 26.0f; x += 4.7f)
        Sprite(scenery, fmt::format("Flowers ({})", flower++), "board_flowers", {x, firstTop[3].y - 0.2f}, Hedge);
    const Vec2 fieldFlowers[] = {{14.6f, 1.2f}, {16.4f, -1.6f}, {15.2f, -3.2f}, {18.0f, 0.3f}};
    for (const Vec2& at : fieldFlowers)
        Sprite(scenery, fmt::format("Flowers ({})", flower++), "board_flowers", at, Earth);
    Sprite(scenery, "Signpost", "board_signpost", {14.4f, firstTop[3].y - 0.3f}, Hedge);

    // The house on the left; its door opens at (-12.7, -0.25) onto the lane.
    Sprite(scenery, "House", "board_house", {-16.0f, -4.3f}, House);
}

void GameSceneBuilder::Build() {
    Commons::Tools::LayerFilter::RegisterLayers();

    // The battle manager first: the rest reaches it through its Instance.
    Node* managerNode = Node::CreateRoot("GameManager");
    GameManager* game = managerNode->Add<GameManager>();

    Engine::Camera* camera = Engine::Camera::CreateMain();
    camera->GetNode().SetPosition({CameraStartX, 0, -10});
    camera->size = CameraStartSize;
    camera->background = {0.702f, 0.898f, 0.988f, 1};
    game->mainCamera = camera;
    Core::ToolKits::PositionConvert2D::Bind(camera, nullptr, nullptr);

    // Pools and the parents of what they hand out; the two unit groups can be hidden as a whole.
    Node* poolsNode = Node::CreateRoot("PoolManager");
    auto* pools = poolsNode->Add<Commons::Tools::PoolManager>();
    Node* allyUnits = Node::CreateRoot("AllyUnits");
    Node* enemyUnits = Node::CreateRoot("EnemyUnits");
    for (Node* group : {allyUnits, enemyUnits}) {
        auto* g = group->Add<Engine::DrawGroup>();
        g->SetLayer(SortingLayer::Hide);
        g->SetEnabled(false);
    }
    // The pools keep the lists of living allies and enemies by the characters' sides.
    Commons::Tools::PoolManager::SetUnitClassifier([](Engine::Component& c) {
        using Side = Commons::Tools::PoolManager::UnitSide;
        const auto* character = dynamic_cast<const Characters::Common::Character*>(&c);
        switch (Characters::Common::Character::TypeOf(character)) {
            case Characters::Common::CharacterType::Ally: return Side::Ally;
            case Characters::Common::CharacterType::Enemy: return Side::Enemy;
            default: return Side::None;
        }
    });
    pools->allyUnits = allyUnits;
    pools->enemyUnits = enemyUnits;
    pools->sceneObjects = Node::CreateRoot("SceneObjects");
    pools->particleSystems = Node::CreateRoot("ParticleSystems");
    pools->projectiles = Node::CreateRoot("Projectiles");
    pools->equipments = Node::CreateRoot("Equipments");
    Node::CreateRoot("EffectsManager")->Add<Commons::Particles::EffectsManager>();

    BuildScenery();
    BoardBuilder::Build(true);
    UI::Popups::SettingPopupBuilder::Build(true);

    // The stand-in ally on its first cell, with the first ally definition for its stats.
    auto* preview = Node::CreateRoot("BoardPreview")->Add<BoardPreview>();
    if (game->allyDataSO && game->allyDataSO->Count() > 0) {
        preview->record = Characters::Allies::StandIn_A1::RecordFrom(game->allyDataSO->Item(0));
        preview->hasRecord = true;
    } else {
        Core::ToolKits::Log::Error("GameScene: {} 中没有友方角色数据", Characters::Common::AllyDataList::AssetPath);
    }

    // The enemy waves; until the start button exists the battle starts as soon as the scene opens.
    Node::CreateRoot("EnemySpawnManager")->Add<EnemySpawnManager>();
    Node::CreateRoot("AutoBattleStart")->Add<AutoBattleStart>();
}

BF_REGISTER_SCENE("GameScene", &GameSceneBuilder::Build);

}  // namespace Manager::Scenes
