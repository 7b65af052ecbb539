#include "Showcase/CardShowcase.h"

#include <string>
#include <vector>

#include "Characters/Common/Character.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/LayerFilter.h"
#include "Commons/Tools/PoolManager.h"
#include "Commons/Tools/SortingLayer.h"
#include "Core/ToolKits/Extensions.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Items/Cards/Card.h"
#include "Items/Cards/CardPlacement.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/BattleUiBuilder.h"
#include "Manager/Scenes/BoardBuilder.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "UI/Counter/CoinCounterPopup.h"
#include "UI/Counter/ExpCounterPopup.h"
#include "UI/Popups/CardDeckPopup.h"
#include "UI/Popups/CardHandPopup.h"
#include "camera/Camera.h"
#include "input/Platform.h"
#include "log/Log.h"
#include "render/DrawGroup.h"
#include "scenes/Scenes.h"
#include "tween/Tween.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/DropShadow.h"
#include "ui/Group.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

namespace Showcase {

using namespace Engine;

namespace {

constexpr Color kInk{0.231f, 0.165f, 0.125f, 1};
constexpr float kBattleCameraX = -6.21f;

// The screen point (pixels from the top-left, as scripts and the X server count) of a rectangle's
// centre or of a world point.
Vec2 TopLeftPixels(Vec2 bottomLeft) { return {bottomLeft.x, Platform::ScreenSize().y - bottomLeft.y}; }
Vec2 CentreOf(const Node& node) {
    const auto* r = node.Find<Ui::Rectangle>();
    if (!r) return {};
    Vec3 c[4];
    r->WorldCorners(c);
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

// Opens the popups, and in the demo plays the first steps of a battle by itself.
class CardShowcaseDirector : public Component {
    BF_COMPONENT(CardShowcaseDirector)
public:
    bool demo = false;
    Ref<Node> startButton;

    void Start() override {
        Commons::Tools::GlobalEvents::OnCardDropped.Add(this, &CardShowcaseDirector::OnCardDropped);
        _listening = true;
        for (Core::UI::DynamicUI* popup : Popups()) popup->PopupShow(0);
        Log::Info("CardShowcase: scene built");
        if (demo) StartRoutine(Demo());
        else StartRoutine(ReportPoints());
    }

    void OnDestroying() override {
        if (_listening) Commons::Tools::GlobalEvents::OnCardDropped.Remove(this, &CardShowcaseDirector::OnCardDropped);
        _listening = false;
    }

private:
    bool _listening = false;

    // Scripts read what was played from the log: the card, the bread left and the cells that hold
    // an ally, once every listener of the drop has run.
    void OnCardDropped(Items::Cards::Card* card) {
        if (card) StartRoutine(ReportPlay(card->cardId(), card->cardPrice));
    }
    Routine ReportPlay(std::string id, int price) {
        co_await NextFrame();
        Log::Info("CardShowcase: played {} for {}, bread {}", id, price, UI::Counter::BreadCounterPopup::Count());
        for (int r = 0; r < UI::CellManager::Rows; ++r)
            for (int c = 0; c < UI::CellManager::Cols; ++c)
                if (UI::Cell* cell = UI::CellManager::GetCell(r, c); cell && cell->allyOwner)
                    Log::Info("CardShowcase: ally on cell {} {}", r, c);
    }

    std::vector<Core::UI::DynamicUI*> Popups() const {
        std::vector<Core::UI::DynamicUI*> out;
        if (auto* p = UI::Counter::BreadCounterPopup::Instance()) out.push_back(p);
        if (auto* p = UI::Counter::ExpCounterPopup::Instance()) out.push_back(p);
        if (auto* p = UI::Popups::CardDeckPopup::Instance()) out.push_back(p);
        if (auto* p = UI::Popups::CardHandPopup::Instance()) out.push_back(p);
        if (Node* n = FindNode("CoinCounterPopup"))
            if (auto* coin = n->Find<UI::Counter::CoinCounterPopup>()) out.push_back(coin);
        return out;
    }

    // Where a script taps: the first deck card, the start button, and cell (2, 5) once the camera
    // has panned for the battle.
    Routine ReportPoints() {
        co_await Seconds(0.8);
        Log::Info("CardShowcase: bread {}", UI::Counter::BreadCounterPopup::Count());
        if (auto* deck = UI::Popups::CardDeckPopup::Instance())
            if (Items::Cards::Card* card = deck->GetCard("Baker_A1")) {
                const Vec2 p = TopLeftPixels(CentreOf(card->GetNode()));
                Log::Info("CardShowcase: deck card at {:.0f} {:.0f}", p.x, p.y);
            }
        if (Node* button = startButton.Get()) {
            const Vec2 p = TopLeftPixels(CentreOf(*button));
            Log::Info("CardShowcase: start button at {:.0f} {:.0f}", p.x, p.y);
        }
        co_await Until([] { return Manager::GameManager::IsStartGame; });
        co_await Seconds(2.3);
        if (auto* hand = UI::Popups::CardHandPopup::Instance(); hand && hand->HandCount() > 0)
            if (Items::Cards::Card* card = hand->SelectedCard()[0].Get()) {
                const Vec2 p = TopLeftPixels(CentreOf(card->GetNode()));
                Log::Info("CardShowcase: hand card at {:.0f} {:.0f}", p.x, p.y);
            }
        if (UI::Cell* cell = UI::CellManager::GetCell(2, 5)) {
            const Vec2 p = TopLeftPixels(Core::ToolKits::PositionConvert2D::WorldPointToScreenPoint(cell->pointPos));
            Log::Info("CardShowcase: cell at {:.0f} {:.0f}", p.x, p.y);
        }
    }

    Routine Demo() {
        co_await Seconds(0.8);
        auto* deck = UI::Popups::CardDeckPopup::Instance();
        if (!deck) co_return;
        // Three cards chosen by hand before the battle; the start fills in the rest.
        for (const char* id : {"Baker_A1", "Bard_A1", "Raptor_A1"}) {
            if (Items::Cards::Card* card = deck->GetCard(id)) card->OnClicked();
            co_await Seconds(0.15);
        }
        co_await Seconds(0.6);
        CardShowcase::StartBattle();
        if (Node* button = startButton.Get())
            if (auto* g = button->Find<Ui::Group>()) Core::ToolKits::Extensions::SetCanvasActive(g, false);
        co_await Seconds(2.4);
        // One card played: it cools down; cards the remaining bread cannot pay for wait.
        auto* hand = UI::Popups::CardHandPopup::Instance();
        if (hand && hand->HandCount() > 1)
            if (Items::Cards::Card* card = hand->SelectedCard()[1].Get())
                if (UI::Cell* cell = UI::CellManager::GetCell(2, 3)) {
                    if (card->IsEnable() && Items::Cards::CardPlacement::SpawnAlly(*card, *cell)) {
                        cell->SetLightMarker();
                        Commons::Tools::GlobalEvents::NotifyOnCardDropped(card);
                    }
                }
        Log::Info("CardShowcase: demo played");
    }
};

Ui::Rectangle* StartButton(Node* canvas) {
    Node* n = canvas->CreateChild("CombatStartButton");
    auto* r = n->Add<Ui::Rectangle>();
    r->SetAnchors({1, 0}, {1, 0});
    r->SetPivot({1, 0});
    r->SetSize({320, 110});
    r->SetAnchoredPosition({-40, 40});
    n->Add<Ui::Group>();
    Ui::Image* bg = n->Add<Ui::Image>();
    bg->SetSprite("ui_button_gold");
    bg->SetType(Ui::ImageType::Sliced);
    bg->SetSliceBorder({64, 64, 64, 64});
    n->Add<Ui::DropShadow>()->SetOffset({0, -6});
    Ui::Button* button = n->Add<Ui::Button>();
    Ui::ColorTint tint;
    tint.pressed = {0.72f, 0.72f, 0.72f, 1};
    button->SetTint(tint);
    Node* label = n->CreateChild("Caption");
    label->Add<Ui::Rectangle>()->Stretch(0, 12, 0, 0);
    Ui::Text* text = label->Add<Ui::Text>();
    TextStyle st;
    st.size = 50;
    st.alignH = TextAlignH::Center;
    st.alignV = TextAlignV::Middle;
    st.wrap = false;
    text->SetStyle(st);
    text->SetColor(kInk);
    text->SetText("开始战斗");
    text->SetPointerTarget(false);
    Handle<Node> self(n);
    button->OnClick.Add([self] {
        if (Manager::GameManager::IsStartGame) return;
        CardShowcase::StartBattle();
        if (Node* b = self.Get())
            if (auto* g = b->Find<Ui::Group>()) Core::ToolKits::Extensions::SetCanvasActive(g, false);
    });
    return r;
}

void BuildScene(bool demo) {
    Commons::Tools::LayerFilter::RegisterLayers();
    Node* managerNode = Node::CreateRoot("GameManager");
    auto* game = managerNode->Add<Manager::GameManager>();

    Camera* camera = Camera::CreateMain();
    camera->GetNode().SetPosition({Manager::Scenes::GameSceneBuilder::CameraStartX + 4.2f, 0, -10});
    camera->size = Manager::Scenes::GameSceneBuilder::CameraStartSize;
    camera->background = {0.702f, 0.898f, 0.988f, 1};
    game->mainCamera = camera;

    Node* poolsNode = Node::CreateRoot("PoolManager");
    auto* pools = poolsNode->Add<Commons::Tools::PoolManager>();
    Node* allyUnits = Node::CreateRoot("AllyUnits");
    Node* enemyUnits = Node::CreateRoot("EnemyUnits");
    for (Node* group : {allyUnits, enemyUnits}) {
        auto* g = group->Add<DrawGroup>();
        g->SetLayer(Commons::Tools::SortingLayer::Hide);
        g->SetEnabled(false);
    }
    // The pools keep the lists of living allies and enemies by the characters' sides.
    Commons::Tools::PoolManager::SetUnitClassifier([](Component& c) {
        using Side = Commons::Tools::PoolManager::UnitSide;
        switch (Characters::Common::Character::TypeOf(dynamic_cast<const Characters::Common::Character*>(&c))) {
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

    Manager::Scenes::GameSceneBuilder::BuildScenery();
    Manager::Scenes::BoardBuilder::Build(true);
    Manager::Scenes::BattleUiBuilder::BattleUi ui = Manager::Scenes::BattleUiBuilder::Build(*game, *pools);
    ui.bread->defaultBreadCount = CardShowcase::StartingBread;
    ui.exp->defaultExpCount = 1280;

    Ui::Rectangle* start = StartButton(&ui.uiCanvas->GetNode());
    auto* director = Node::CreateRoot("CardShowcaseDirector")->Add<CardShowcaseDirector>();
    director->demo = demo;
    director->startButton = &start->GetNode();
}

}  // namespace

void CardShowcase::Register() {
    Scenes::Register(kSceneName, &CardShowcase::Build);
    Scenes::Register(kDemoSceneName, &CardShowcase::BuildDemo);
}

BF_REGISTER_SCENE(CardShowcase::kSceneName, &CardShowcase::Build);
BF_REGISTER_SCENE(CardShowcase::kDemoSceneName, &CardShowcase::BuildDemo);

void CardShowcase::Build() { BuildScene(false); }
void CardShowcase::BuildDemo() { BuildScene(true); }

void CardShowcase::StartBattle() {
    if (Manager::GameManager::IsStartGame) return;
    if (auto* hand = UI::Popups::CardHandPopup::Instance()) hand->FillEmptySlot();
    Manager::GameManager::IsStartGame = true;
    if (Manager::GameManager* game = Manager::GameManager::Instance())
        if (Camera* camera = game->mainCamera.Get())
            Tweens::Animate(Tweens::PositionX(&camera->GetNode()), kBattleCameraX, 2.0f).Ease(Ease::InOutSine);
    if (auto* deck = UI::Popups::CardDeckPopup::Instance()) deck->PopupHide(0);
    Commons::Tools::GlobalEvents::NotifyOnGameStateChanged(true);
}

}  // namespace Showcase
