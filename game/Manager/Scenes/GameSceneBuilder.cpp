#include "Manager/Scenes/GameSceneBuilder.h"

#include <fmt/format.h>

#include "Commons/CustomComponent/SoundButton.h"
#include "UI/Buttons/RemoveCharacterButton.h"
#include "Characters/Common/Character.h"
#include "Commons/Tools/LayerFilter.h"
#include "Commons/Particles/EffectsManager.h"
#include "Commons/Tools/ProjectileMoveAnimator.h"
#include "Commons/Tools/PoolManager.h"
#include "Commons/Tools/SortingLayer.h"
#include "Core/ToolKits/Extensions.h"
#include "Core/ToolKits/Log.h"
#include "Core/UI/DynamicUI.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/BoardBuilder.h"
#include "Manager/Scenes/BattleUiBuilder.h"
#include "UI/Popups/SettingPopupBuilder.h"
#include "Manager/Scenes/EnemySpawnManager.h"
#include "Manager/Scenes/GameScene.h"
#include "Items/ItemsMoveAnimator.h"
#include "UI/CellManager.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "UI/Counter/CoinCounterPopup.h"
#include "UI/Counter/ExpCounterPopup.h"
#include "UI/MapDragger.h"
#include "UI/Popups/CardDeckPopup.h"
#include "UI/Popups/CardHandPopup.h"
#include "UI/Popups/CharDetailPopup.h"
#include "UI/Menu/BuffCardPopup.h"
#include "UI/Menu/EquipDetailPopup.h"
#include "UI/Menu/InventoryPopup.h"
#include "Manager/GlobalBuffManager.h"
#include "Commons/CustomComponent/DamageText.h"
#include "Test/TestPanelBuilder.h"
#include "UI/Components/UiElements.h"
#include "assets/Assets.h"
#include "camera/Camera.h"
#include "render/DrawGroup.h"
#include "render/SpriteDrawable.h"
#include "scenes/Scenes.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/DropShadow.h"
#include "ui/Group.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

namespace Manager::Scenes {

using Engine::Node;
using Engine::Vec2;
using Commons::Tools::SortingLayer;
using UI::Components::UiElements;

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

// ---- the battle's own controls ------------------------------------------------------------------

Engine::Ui::Text* Caption(Node* parent, const std::string& text, float size, Engine::Color color) {
    Node* label = parent->CreateChild("Caption");
    label->Add<Engine::Ui::Rectangle>()->Stretch(0, 10, 0, 0);
    return UiElements::TextOn(*label, text, size, color);
}

// A framed button with a centred caption. With `popup`, the button is its own fading panel so the
// scene's animator lists can bring it in and take it away.
Engine::Ui::Button* MakeButton(Node* parent, const std::string& name, const std::string& text, const char* sprite,
                               Vec2 pos, Vec2 size, Vec2 anchor, float textSize, bool popup) {
    Engine::Ui::Rectangle* r = UiElements::Box(parent, name, pos, size, anchor);
    Node* n = &r->GetNode();
    if (popup) {
        n->Add<Engine::Ui::Group>();
        auto* fade = n->Add<Core::UI::DynamicUI>();
        fade->displayMode = Core::UI::DynamicUIType::Fade;
        fade->hideMode = Core::UI::DynamicUIType::Fade;
        fade->posDisplay = pos;
        fade->posHidden = pos;
        // Made as a flying panel, the popup parked itself at its hidden place; a fading one stays.
        r->SetAnchoredPosition(pos);
    }
    UiElements::SlicedOn(*n, sprite, {56, 56, 56, 56});
    n->Add<Engine::Ui::DropShadow>()->SetOffset({0, -5});
    auto* button = n->Add<Engine::Ui::Button>();
    Commons::CustomComponent::SoundButton::AddTo(*n);
    Engine::Ui::ColorTint tint;
    tint.pressed = {0.72f, 0.72f, 0.72f, 1};
    button->SetTint(tint);
    Caption(n, text, textSize, UiElements::Ink);
    return button;
}

// The hint line under the counters: faded out until a card is picked during the battle.
Engine::Ui::Group* BuildTips(Node* canvas) {
    Engine::Ui::Rectangle* r = UiElements::Box(canvas, "Tips", {0, -130}, {760, 74}, {.5f, 1});
    Node* n = &r->GetNode();
    auto* group = n->Add<Engine::Ui::Group>();
    Engine::Ui::Image* bg = UiElements::SlicedOn(*n, "ui_chip", UiElements::ChipBorder);
    bg->SetColor({0.231f, 0.165f, 0.125f, 0.78f});
    bg->SetPointerTarget(false);
    Caption(n, "", 40, UiElements::Paper)->GetNode().Find<Engine::Ui::Rectangle>()->Stretch(0, 0, 0, 0);
    Core::ToolKits::Extensions::SetCanvasActive(group, false);
    return group;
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
    // Earth under the front path, down to the map's lower edge, for the zoomed-out camera.
    Quad(scenery, "Ground", "board_tile", {Vec2{-26.0f, -10.5f}, Vec2{26.0f, -10.5f}, Vec2{26.0f, firstBottom[0].y - 0.3f}, Vec2{-26.0f, firstBottom[0].y - 0.3f}}, Earth, {0.553f, 0.431f, 0.388f, 1});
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
    // The driver of every thrown melon and card.
    Node::CreateRoot("ProjectileMoveAnimator")->Add<Commons::Tools::ProjectileMoveAnimator>();

    BuildScenery();
    UI::MapDragger::Create(Node::CreateRoot("MapBackground"), {48, 20});
    game->damageNumber = Commons::CustomComponent::DamageText::BuildTemplate(nullptr);
    BoardBuilder::Build(true);
    UI::Popups::SettingPopupBuilder::Build(true);

    // The interface: counters, deck and hand, the flights of gained items, the hint line.
    BattleUiBuilder::BattleUi ui = BattleUiBuilder::Build(*game, *pools);
    auto iconOf = [](Engine::Component* counter) -> Engine::Ui::Rectangle* {
        Node* icon = counter ? counter->GetNode().Child("Icon") : nullptr;
        return icon ? icon->Find<Engine::Ui::Rectangle>() : nullptr;
    };
    Node* canvas = &ui.uiCanvas->GetNode();
    // The removal button takes the start button's corner once the battle is on; made before the
    // popups, so an open popup lies over it and takes the taps there.
    auto* removal = UI::Buttons::RemoveCharacterButton::Build(*canvas);
    // A tapped ally opens its detail popup: stats, level-ups and its equipment. The inventory
    // beside it holds the pieces nobody wears; pieces fly to its bag button.
    UI::Popups::CharDetailPopup::Build(*canvas);
    UI::Menu::InventoryPopup* inventory = UI::Menu::InventoryPopup::Build(*canvas);
    UI::Menu::EquipDetailPopup::Build(*canvas);
    Engine::Ui::Rectangle* bag = UI::Menu::InventoryPopup::BuildButton(*canvas, inventory);
    Items::ItemsMoveAnimator::Create(iconOf(ui.bread), iconOf(ui.exp), bag);
    game->tips = BuildTips(canvas);
    // The buff cards gained: the side's store, and the popup that shows them with its button.
    Node::CreateRoot("GlobalBuffManager")->Add<GlobalBuffManager>();
    UI::Menu::BuffCardPopup::Build(*canvas);
    // The developer test panel ships with the game: a key shows it on desktop, a touch screen its corner.
    Test::TestPanelBuilder::Build(*canvas);

    // The enemy waves, started with the battle.
    Node::CreateRoot("EnemySpawnManager")->Add<EnemySpawnManager>();

    // The opening and the start: the two buttons in the bottom-right corner, the pause control in
    // the top-right one, and the lists that bring the popups in and out.
    auto* scene = Node::CreateRoot("GameScene")->Add<GameScene>();
    Engine::Ui::Button* start = MakeButton(canvas, "CombatStartButton", GameScene::StartButtonText, "ui_button_gold",
                                           {-40, 40}, {320, 110}, {1, 0}, 50, true);
    Engine::Ui::Button* back = MakeButton(canvas, "CombatBackButton", GameScene::BackButtonText, "ui_button_blue",
                                          {-390, 48}, {200, 94}, {1, 0}, 44, true);
    scene->combatStartButton = start;
    scene->combatBackButton = back;
    auto popupOf = [](Engine::Component* c) { return c ? c->GetNode().Find<Core::UI::DynamicUI>() : nullptr; };
    using Step = GameScene::UIAnimator;
    using Action = GameScene::UIAction;
    scene->cameraMoveEndUIAnimators = {
        Step{0.0f, Action::Show, popupOf(ui.bread)},   Step{0.08f, Action::Show, popupOf(ui.exp)},
        Step{0.08f, Action::Show, popupOf(ui.coin)},   Step{0.1f, Action::Show, popupOf(ui.hand)},
        Step{0.1f, Action::Show, popupOf(ui.deck)},    Step{0.15f, Action::Show, popupOf(start)},
        Step{0.0f, Action::Show, popupOf(back)},
    };
    scene->combatStartUIAnimators = {
        Step{0.0f, Action::Hide, popupOf(start)},
        Step{0.0f, Action::Hide, popupOf(back)},
        Step{0.1f, Action::Hide, popupOf(ui.deck)},
        Step{0.2f, Action::Show, popupOf(removal)},
    };

}

BF_REGISTER_SCENE("GameScene", &GameSceneBuilder::Build);

}  // namespace Manager::Scenes
