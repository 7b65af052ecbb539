#include "Showcase/GrowthShowcase.h"

#include <map>
#include <string>
#include <vector>

#include "Characters/Allies/StandIn_A1.h"
#include "Characters/Common/Ally.h"
#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/Character.h"
#include "Characters/Common/CharacterInteraction.h"
#include "Characters/Common/Equipment.h"
#include "Characters/Controller/EquipmentManager.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/LayerFilter.h"
#include "Commons/Tools/PoolManager.h"
#include "Commons/Tools/SortingLayer.h"
#include "Commons/Tools/SpawnFactory.h"
#include "Items/Equipments/EquipmentData.h"
#include "Items/ItemsMoveAnimator.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/BattleUiBuilder.h"
#include "Manager/Scenes/BoardBuilder.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "UI/CellManager.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "UI/Counter/ExpCounterPopup.h"
#include "UI/Popups/CharDetailPopup.h"
#include "assets/Templates.h"
#include "camera/Camera.h"
#include "input/Platform.h"
#include "physics/Collider.h"
#include "ui/Button.h"
#include "Core/ToolKits/Log.h"
#include "render/DrawGroup.h"
#include "scenes/Scenes.h"
#include "ui/Canvas.h"
#include "ui/Rectangle.h"

namespace Showcase {

using namespace Engine;
using Core::ToolKits::Log;

namespace {

class GrowthShowcaseDirector : public Component {
    BF_COMPONENT(GrowthShowcaseDirector)
public:
    void Start() override {
        Commons::Tools::GlobalEvents::OnEquipRemovedFromCharacter.Add(this, &GrowthShowcaseDirector::OnPieceBack);
        Commons::Tools::GlobalEvents::OnExpCountChanged.Add(this, &GrowthShowcaseDirector::OnExpChanged);
        _listening = true;
        Manager::GameManager::IsStartGame = true;
        if (auto* exp = UI::Counter::ExpCounterPopup::Instance()) exp->PopupShow(0);
        if (auto* bread = UI::Counter::BreadCounterPopup::Instance()) bread->PopupShow(0);
        StartRoutine(Run());
    }

    void OnDestroying() override {
        if (!_listening) return;
        Commons::Tools::GlobalEvents::OnEquipRemovedFromCharacter.Remove(this, &GrowthShowcaseDirector::OnPieceBack);
        Commons::Tools::GlobalEvents::OnExpCountChanged.Remove(this, &GrowthShowcaseDirector::OnExpChanged);
        _listening = false;
    }

    // Scripts read what happened from the log: who is shown, experience changes, pieces back.
    void Update() override {
        Characters::Common::Character* shown = UI::Popups::CharDetailPopup::ShowingCharacter();
        if (shown == _lastShown.Get() && static_cast<bool>(shown) == _hadShown) return;
        _lastShown = Handle<Characters::Common::Character>(shown);
        _hadShown = shown != nullptr;
        if (shown) Log::Info("GrowthShowcase: showing {} level {}", shown->charName, shown->stats->Level());
        else Log::Info("GrowthShowcase: showing none");
    }

private:
    bool _listening = false;
    bool _hadShown = false;
    Handle<Characters::Common::Character> _lastShown;

    void OnPieceBack(Characters::Common::Equipment* piece) {
        if (piece) Log::Info("GrowthShowcase: {} back", piece->equipId());
    }
    void OnExpChanged(int change) {
        Log::Info("GrowthShowcase: experience {} ({:+})", UI::Counter::ExpCounterPopup::Count(), change);
    }

    // The screen point (pixels from the top-left, as scripts and the X server count).
    static Vec2 TopLeftPixels(Vec2 bottomLeft) { return {bottomLeft.x, Platform::ScreenSize().y - bottomLeft.y}; }
    static Vec2 CentreOf(const Node& node) {
        const auto* r = node.Find<Ui::Rectangle>();
        if (!r) return {};
        Vec3 c[4];
        r->WorldCorners(c);
        return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    }
    static void LogPoint(const char* what, Vec2 topLeft) {
        Log::Info("GrowthShowcase: {} at {:.0f} {:.0f}", what, topLeft.x, topLeft.y);
    }

    static Characters::Common::Ally* Place(int index, int row, int col) {
        const Manager::GameManager* game = Manager::GameManager::Instance();
        UI::Cell* cell = UI::CellManager::GetCell(row, col);
        if (!game || !game->allyDataSO || game->allyDataSO->Count() <= index || !cell) return nullptr;
        const Characters::Common::AllyData& data = game->allyDataSO->Item(index);
        if (Templates::Get(data.characterTemplate)) return Commons::Tools::SpawnFactory::SpawnAlly(data, *cell);
        // Until the ally's own figure exists it walks on as the stand-in, with its own stats; the
        // copy lives for the run because a spawned ally keeps pointing at its definition.
        static std::map<std::string, Characters::Common::AllyData> standIns;
        auto it = standIns.try_emplace(data.charId, Characters::Allies::StandIn_A1::RecordFrom(data)).first;
        return Commons::Tools::SpawnFactory::SpawnAlly(it->second, *cell);
    }

    Routine Run() {
        co_await Seconds(0.2);
        Characters::Common::Ally* ally = Place(1, 2, 4);
        Handle<Characters::Common::Ally> other(Place(0, 4, 6));
        if (!ally) {
            Log::Error("GrowthShowcase: no ally could be placed");
            co_return;
        }
        Handle<Characters::Common::Ally> shown(ally);
        co_await Seconds(2.0);
        if (!shown) co_return;
        // The tap on the ally, as the pointer would deliver it.
        if (Node* button = shown->GetNode().FindPath("HeadFollower/ButtonCollider"))
            if (auto* tap = button->Find<Characters::Common::CharacterInteraction>()) tap->OnTap();
        auto* popup = UI::Popups::CharDetailPopup::Instance();
        if (!popup) co_return;
        for (int i = 0; i < 5; ++i) {
            co_await Seconds(0.15);
            popup->OnLevelUpButtonClick();
        }
        if (!shown) co_return;
        Log::Info("GrowthShowcase: level {}, spent {}, experience left {}", shown->stats->Level(),
                  shown->stats->levelUpCost, UI::Counter::ExpCounterPopup::Count());

        // One piece of every kind, as the battle start hands them out; three go on the ally.
        std::vector<Characters::Common::Equipment*> pieces = Commons::Tools::SpawnFactory::SpawnAllEquip();
        auto piece = [&](const char* id) -> Characters::Common::Equipment* {
            for (auto* p : pieces)
                if (p && p->equipId() == id) return p;
            return nullptr;
        };
        for (const char* id : {"equip_sword", "equip_armor", "equip_clover", "equip_shield"}) {
            co_await Seconds(0.15);
            Characters::Common::Equipment* p = piece(id);
            if (!p || !shown) continue;
            if (shown->equipManager->AddEquip(*p)) {
                Commons::Tools::GlobalEvents::NotifyOnEquipAddedToCharacter(p);
                Log::Info("GrowthShowcase: {} put on", id);
            } else {
                Log::Info("GrowthShowcase: {} refused", id);
            }
        }
        // The pieces left over belong in the inventory, which this scene does not have.
        for (auto* p : pieces)
            if (p && p->state == Characters::Common::EquipmentState::InInventory) p->GetNode().Activate(false);
        if (shown)
            Log::Info("GrowthShowcase: wearing {}, attack {}, health {}", shown->equipManager->EquipCount(),
                      shown->stats->AttackOrigin(), shown->stats->MaxHealth());
        co_await Seconds(0.5);
        if (popup->resetButton) LogPoint("reset button", TopLeftPixels(CentreOf(popup->resetButton->GetNode())));
        if (popup->closeButton) LogPoint("close button", TopLeftPixels(CentreOf(popup->closeButton->GetNode())));
        if (other && other->buttonCollider)
            LogPoint("other ally", TopLeftPixels(Core::ToolKits::PositionConvert2D::WorldPointToScreenPoint(
                                       other->buttonCollider->WorldBounds().Center())));
    }
};

void BuildScene() {
    Commons::Tools::LayerFilter::RegisterLayers();
    Node* managerNode = Node::CreateRoot("GameManager");
    auto* game = managerNode->Add<Manager::GameManager>();

    Camera* camera = Camera::CreateMain();
    camera->GetNode().SetPosition({Manager::Scenes::GameSceneBuilder::CameraStartX + 4.2f, 0, -10});
    camera->size = Manager::Scenes::GameSceneBuilder::CameraStartSize;
    camera->background = {0.702f, 0.898f, 0.988f, 1};
    game->mainCamera = camera;

    auto* pools = Node::CreateRoot("PoolManager")->Add<Commons::Tools::PoolManager>();
    Node* allyUnits = Node::CreateRoot("AllyUnits");
    Node* enemyUnits = Node::CreateRoot("EnemyUnits");
    for (Node* group : {allyUnits, enemyUnits}) {
        auto* g = group->Add<DrawGroup>();
        g->SetLayer(Commons::Tools::SortingLayer::Hide);
        g->SetEnabled(false);
    }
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
    ui.exp->defaultExpCount = GrowthShowcase::StartingExp;
    Items::ItemsMoveAnimator::Create(ui.bread->GetNode().Find<Ui::Rectangle>(), ui.exp->GetNode().Find<Ui::Rectangle>());
    UI::Popups::CharDetailPopup::Build(ui.uiCanvas->GetNode());
    Node::CreateRoot("GrowthShowcaseDirector")->Add<GrowthShowcaseDirector>();
}

}  // namespace

void GrowthShowcase::Build() { BuildScene(); }

}  // namespace Showcase

BF_REGISTER_SCENE(Showcase::GrowthShowcase::kSceneName, &Showcase::GrowthShowcase::Build);
