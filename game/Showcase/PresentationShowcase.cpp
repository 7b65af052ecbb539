/*
 * Assembles a battle board by hand and keeps a fight going on it, to show bars, damage numbers,
 * highlights and deaths. BuildScene creates the managers, camera, pools, board and interface in
 * dependency order and adds the director last. The director's routine places four allies, equips
 * one, highlights another and then sends waves of three enemies without end, striking them on a
 * fixed beat. Its Update separately highlights the ally under the mouse, and the two share
 * _selected so that they do not compete for one ally.
 */
#include "Showcase/PresentationShowcase.h"

#include <vector>

#include "Characters/Common/Ally.h"
#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/Character.h"
#include "Characters/Common/CharacterHelper.h"
#include "Characters/Common/Enemy.h"
#include "Characters/Common/Equipment.h"
#include "Characters/Controller/CombatController.h"
#include "Characters/Controller/EffectsController.h"
#include "Characters/Controller/EquipmentManager.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/CustomComponent/DamageText.h"
#include "Commons/Particles/EffectsManager.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/ProjectileMoveAnimator.h"
#include "Commons/Tools/LayerFilter.h"
#include "Commons/Tools/PoolManager.h"
#include "Commons/Tools/SortingLayer.h"
#include "Commons/Tools/SpawnFactory.h"
#include "Core/ToolKits/Log.h"
#include "Items/ItemsMoveAnimator.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/BattleUiBuilder.h"
#include "Manager/Scenes/BoardBuilder.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "UI/CellManager.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "UI/Counter/ExpCounterPopup.h"
#include "UI/Popups/CharDetailPopup.h"
#include "camera/Camera.h"
#include "input/Input.h"
#include "render/DrawGroup.h"
#include "scenes/Scenes.h"
#include "ui/Canvas.h"
#include "ui/Rectangle.h"

namespace Showcase {

using namespace Engine;
using Characters::Common::Ally;
using Characters::Common::Character;
using Characters::Common::CharacterHelper;
using Characters::Common::Enemy;
using Core::ToolKits::Log;

namespace {

class PresentationShowcaseDirector : public Component {
    BF_COMPONENT(PresentationShowcaseDirector)
public:
    void Start() override {
        // Marks the battle as started directly, since this director presses no start button.
        Manager::GameManager::IsStartGame = true;
        if (auto* exp = UI::Counter::ExpCounterPopup::Instance()) exp->PopupShow(0);
        if (auto* bread = UI::Counter::BreadCounterPopup::Instance()) bread->PopupShow(0);
        StartRoutine(Run());
    }

    // The ally under the mouse wears the selection look while the pointer rests on it, as an ally
    // does under a piece of equipment or the removal bed dragged over the board.
    void Update() override {
        Ally* under = nullptr;
        CharacterHelper::IsPointerOver(Input::MousePos(), under);
        // Treating the selected ally as no target keeps it away from Highlight, so hovering over
        // it does not take over the look that Run gave it.
        if (under && under == _selected.Get()) under = nullptr;  // already lit
        // Stops here while the target is unchanged, so a resting pointer does not log a line each
        // frame.
        if (under == _pointed.Get()) return;
        if (under) Log::Info("PresentationShowcase: pointer over {}", under->charName);
        CharacterHelper::Highlight(under, _pointed);
    }

private:
    Handle<Character> _pointed;
    Handle<Ally> _selected;
    std::vector<Handle<Ally>> _allies;

    // Finds the ally by its charId and spawns it on the cell. An unknown id, an absent cell or a
    // missing ally list gives null.
    static Ally* Place(const char* id, int row, int col, int level) {
        const Manager::GameManager* game = Manager::GameManager::Instance();
        UI::Cell* cell = UI::CellManager::GetCell(row, col);
        if (!game || !game->allyDataSO || !cell) return nullptr;
        for (int i = 0; i < game->allyDataSO->Count(); ++i)
            if (game->allyDataSO->Item(i).charId == id) {
                Ally* a = Commons::Tools::SpawnFactory::SpawnAlly(game->allyDataSO->Item(i), *cell);
                // Level 1 is left as spawned, so SetLevel runs for higher levels alone.
                if (a && level > 1) a->stats->SetLevel(level, false);
                return a;
            }
        return nullptr;
    }

    static void Hit(Character* c, float damage, bool crit) {
        // Enemies return to a pool, so a handle may still lead to one that has already fallen; the
        // pool and death tests keep such a unit from being hit again.
        if (!c || c->isDeath() || c->IsInPool()) return;
        Characters::Common::AttackInfo hit;
        hit.Damage = damage;
        hit.IsCrit = crit;
        hit.IsRealDamage = true;
        c->combat->ReceiveDamage(hit);
    }

    Routine Run() {
        co_await Seconds(0.2);
        // Later code relies on this order: index 0 is the Baker and index 1 the Lobber. A failed
        // Place still adds an empty handle, so the indexes do not shift.
        _allies.emplace_back(Place("Baker_A1", 1, 3, 18));
        _allies.emplace_back(Place("Lobber_A1", 2, 4, 7));
        _allies.emplace_back(Place("Bard_A1", 3, 3, 12));
        _allies.emplace_back(Place("Gambler_A1", 4, 4, 1));
        // Three pieces on the level-18 Baker: their icons ride on its bar.
        if (Ally* baker = _allies[0].Get()) {
            std::vector<Characters::Common::Equipment*> pieces = Commons::Tools::SpawnFactory::SpawnAllEquip();
            int worn = 0;
            for (auto* p : pieces) {
                // The count is tested before AddEquip, so once three are worn no further piece is
                // offered. Those left over, and any that AddEquip refuses, fall to the branch that
                // hides their node.
                if (p && worn < 3 && baker->equipManager->AddEquip(*p)) {
                    Commons::Tools::GlobalEvents::NotifyOnEquipAddedToCharacter(p);
                    ++worn;
                } else if (p) {
                    p->GetNode().Activate(false);  // no inventory in this scene
                }
            }
        }
        co_await Seconds(3.5);
        // The Lobber selected, as a tap on it does (without its popup, so the board stays in view).
        _selected = _allies[1];
        if (Ally* lobber = _selected.Get()) lobber->effector->SetHighlight(true);
        // The loop has no exit, so the waves go on for as long as the routine lives.
        for (int wave = 0;; ++wave) {
            Enemy* a = Commons::Tools::SpawnFactory::SpawnEnemyInPosition(UI::CellManager::GetCellPosition(1, 8), "Cheems_E1");
            Enemy* b = Commons::Tools::SpawnFactory::SpawnEnemyInPosition(UI::CellManager::GetCellPosition(3, 9), "Swordsman_E1");
            Enemy* c = Commons::Tools::SpawnFactory::SpawnEnemyInPosition(UI::CellManager::GetCellPosition(4, 8), "Cheems_E1");
            // Taken before the first wait, because any of the three may be gone when the routine
            // resumes; the raw pointers are not used after this.
            Handle<Enemy> ha(a), hb(b), hc(c);
            // Six rounds of 0.7 s make 4.2 s of hits per wave. The damage sent adds up to 42, 72
            // and 30 before any critical bonus.
            for (int i = 0; i < 6; ++i) {
                co_await Seconds(0.7);
                Hit(ha.Get(), 7, false);
                // Every third hit is critical: i = 2 and i = 5 of the six.
                Hit(hb.Get(), 12, i % 3 == 2);
                Hit(hc.Get(), 5, false);
            }
            Log::Info("PresentationShowcase: wave {} falls", wave);
            // Ends whoever outlived the hits, so each wave finishes with deaths before the next
            // one spawns. Those already dead or pooled are passed over.
            for (Handle<Enemy>* h : {&ha, &hb, &hc})
                if (Enemy* e = h->Get(); e && !e->isDeath() && !e->IsInPool()) e->KillSelf();
            co_await Seconds(2.5);
        }
    }
};

void BuildScene() {
    Commons::Tools::LayerFilter::RegisterLayers();
    Node* managerNode = Node::CreateRoot("GameManager");
    auto* game = managerNode->Add<Manager::GameManager>();

    Camera* camera = Camera::CreateMain();
    camera->GetNode().SetPosition({-2.5f, 0, -10});  // the left half of the board, where they meet
    camera->size = Manager::Scenes::GameSceneBuilder::CameraStartSize;
    camera->background = {0.702f, 0.898f, 0.988f, 1};
    game->mainCamera = camera;

    auto* pools = Node::CreateRoot("PoolManager")->Add<Commons::Tools::PoolManager>();
    Node* allyUnits = Node::CreateRoot("AllyUnits");
    Node* enemyUnits = Node::CreateRoot("EnemyUnits");
    for (Node* group : {allyUnits, enemyUnits}) {
        auto* g = group->Add<DrawGroup>();
        // The layer is set in advance while the group itself stays disabled, so these nodes do not
        // group the units' drawing at the start.
        g->SetLayer(Commons::Tools::SortingLayer::Hide);
        g->SetEnabled(false);
    }
    // Tells the pool manager which side a unit belongs to, matching the two unit nodes assigned
    // below. For a component that is not a Character the dynamic_cast yields null, so TypeOf has
    // to accept a null pointer.
    Commons::Tools::PoolManager::SetUnitClassifier([](Component& c) {
        using Side = Commons::Tools::PoolManager::UnitSide;
        switch (Characters::Common::Character::TypeOf(dynamic_cast<const Characters::Common::Character*>(&c))) {
            case Characters::Common::CharacterType::Ally: return Side::Ally;
            case Characters::Common::CharacterType::Enemy: return Side::Enemy;
            default: return Side::None;
        }
    });
    // These parents are set before the board and interface are built and before the director
    // spawns anything, so the pools have their nodes by then.
    pools->allyUnits = allyUnits;
    pools->enemyUnits = enemyUnits;
    pools->sceneObjects = Node::CreateRoot("SceneObjects");
    pools->particleSystems = Node::CreateRoot("ParticleSystems");
    pools->projectiles = Node::CreateRoot("Projectiles");
    pools->equipments = Node::CreateRoot("Equipments");

    Node::CreateRoot("EffectsManager")->Add<Commons::Particles::EffectsManager>();
    Node::CreateRoot("ProjectileMoveAnimator")->Add<Commons::Tools::ProjectileMoveAnimator>();
    game->damageNumber = Commons::CustomComponent::DamageText::BuildTemplate(nullptr);
    Manager::Scenes::GameSceneBuilder::BuildScenery();
    Manager::Scenes::BoardBuilder::Build(true);
    // The interface takes the manager and pools by reference, so both must exist by now. Its
    // result supplies the counters and the canvas used by the next two calls.
    Manager::Scenes::BattleUiBuilder::BattleUi ui = Manager::Scenes::BattleUiBuilder::Build(*game, *pools);
    // The bread and experience counters' rectangles are handed over as the animator's targets, so
    // this has to follow the interface.
    Items::ItemsMoveAnimator::Create(ui.bread->GetNode().Find<Ui::Rectangle>(), ui.exp->GetNode().Find<Ui::Rectangle>());
    UI::Popups::CharDetailPopup::Build(ui.uiCanvas->GetNode());
    // Comes last because the director's Start looks up the two counters, and its routine needs the
    // cells, the pools and the ally list.
    Node::CreateRoot("PresentationShowcaseDirector")->Add<PresentationShowcaseDirector>();
}

}  // namespace

void PresentationShowcase::Build() { BuildScene(); }

}  // namespace Showcase

BF_REGISTER_SCENE(Showcase::PresentationShowcase::kSceneName, &Showcase::PresentationShowcase::Build);
