/*
 * Plays a scripted session of levelling and equipping on the real battle scene and logs each
 * result for outside scripts to read. Build makes the battle, then adds a director whose routine
 * works through the popups' own click handlers, with short waits between the steps. Because
 * characters can go away during a wait, the routine keeps them in handles and tests those again
 * afterwards. Beside it, Update and two global event listeners report which character is shown,
 * experience changes and returned pieces.
 */
#include "Showcase/GrowthShowcase.h"

#include <string>
#include <vector>

#include "Characters/Common/Ally.h"
#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/Character.h"
#include "Characters/Common/CharacterInteraction.h"
#include "Characters/Common/Equipment.h"
#include "Characters/Controller/EquipmentManager.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/SpawnFactory.h"
#include "Core/ToolKits/CanvasType.h"
#include "Core/ToolKits/Log.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Items/Equipments/EquipDragger.h"
#include "Items/ItemsMoveAnimator.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/GameScene.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "UI/CellManager.h"
#include "UI/Counter/ExpCounterPopup.h"
#include "UI/Menu/EquipDetailPopup.h"
#include "UI/Menu/InventoryPopup.h"
#include "UI/Popups/CharDetailPopup.h"
#include "input/Platform.h"
#include "physics/Collider.h"
#include "scenes/Scenes.h"
#include "ui/Button.h"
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
        // Records that both listeners were added, so OnDestroying removes them once, and does
        // nothing if Start has not run.
        _listening = true;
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
        // The pointer alone is not enough: if the shown character is destroyed, its handle also
        // reads null and would equal an empty popup. _hadShown is still true then, so the change
        // to "none" gets logged.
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
    // The {:+} format prints the sign for gains too, so a change of 30 reads "+30" and a purchase
    // reads as a negative number.
    void OnExpChanged(int change) {
        Log::Info("GrowthShowcase: experience {} ({:+})", UI::Counter::ExpCounterPopup::Count(), change);
    }

    // The screen point (pixels from the top-left, as scripts and the X server count).
    static Vec2 TopLeftPixels(Vec2 bottomLeft) { return {bottomLeft.x, Platform::ScreenSize().y - bottomLeft.y}; }
    // Corners 0 and 2 are diagonal opposites, so their midpoint is the centre: (100, 40) and (180,
    // 80) give (140, 60). On a screen 720 high TopLeftPixels turns that into (140, 660). A node
    // without a rectangle gives (0, 0).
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

    // Spawns the ally at this index of the game's ally list on the given cell. Returns null when
    // the list is too short or the cell does not exist, so callers must test the result.
    static Characters::Common::Ally* Place(int index, int row, int col) {
        const Manager::GameManager* game = Manager::GameManager::Instance();
        UI::Cell* cell = UI::CellManager::GetCell(row, col);
        if (!game || !game->allyDataSO || game->allyDataSO->Count() <= index || !cell) return nullptr;
        return Commons::Tools::SpawnFactory::SpawnAlly(game->allyDataSO->Item(index), *cell);
    }

    // The piece of this kind lying in the inventory, or none.
    static Characters::Common::Equipment* InInventory(const char* id) {
        auto* inventory = UI::Menu::InventoryPopup::Instance();
        if (!inventory) return nullptr;
        // Returns the first match; further pieces of the same kind are left for a later call.
        for (Characters::Common::Equipment* p : inventory->Pieces())
            if (p->equipId() == id) return p;
        return nullptr;
    }

    Routine Run() {
        // The opening pan and the popups coming in, then the start button as the player presses it.
        co_await Seconds(2.8);
        auto* scene = FindNode("GameScene") ? FindNode("GameScene")->Find<Manager::Scenes::GameScene>() : nullptr;
        // Everything below acts on a running battle, so the routine ends here when the scene node
        // cannot be found.
        if (!scene) {
            Log::Error("GrowthShowcase: no battle scene");
            co_return;
        }
        // Adds the difference rather than the full amount, so the request aims at the same total
        // whatever the counter holds: from 80 it adds 1200 to reach 1280.
        if (auto* exp = UI::Counter::ExpCounterPopup::Instance())
            exp->AddExp(GrowthShowcase::StartingExp - UI::Counter::ExpCounterPopup::Count());
        scene->OnCombatStartButtonClick();
        co_await Seconds(0.2);
        Characters::Common::Ally* ally = Place(1, 2, 4);
        Handle<Characters::Common::Ally> other(Place(0, 4, 6));
        if (!ally) {
            Log::Error("GrowthShowcase: no ally could be placed");
            co_return;
        }
        // The raw pointer must not be used after the next wait, since the ally may be gone by
        // then; from here on the code goes through this handle.
        Handle<Characters::Common::Ally> shown(ally);
        co_await Seconds(2.2);
        if (!shown) co_return;
        // The tap on the ally, as the pointer would deliver it, and the bag button.
        if (Node* button = shown->GetNode().FindPath("HeadFollower/ButtonCollider"))
            if (auto* tap = button->Find<Characters::Common::CharacterInteraction>()) tap->OnTap();
        auto* inventory = UI::Menu::InventoryPopup::Instance();
        if (inventory) inventory->Toggle();
        auto* popup = UI::Popups::CharDetailPopup::Instance();
        auto* card = UI::Menu::EquipDetailPopup::Instance();
        // The steps below use all three popups without further null checks, so each must exist
        // before going on.
        if (!popup || !inventory || !card) co_return;
        // Buys five levels by pressing the popup's button, so each purchase goes through the same
        // handler as a player's press. The pause lets the popup react before the next one.
        for (int i = 0; i < 5; ++i) {
            co_await Seconds(0.15);
            popup->OnLevelUpButtonClick();
        }
        if (!shown) co_return;
        Log::Info("GrowthShowcase: level {}, spent {}, experience left {}", shown->stats->Level(),
                  shown->stats->levelUpCost, UI::Counter::ExpCounterPopup::Count());

        // Three pieces from the inventory through their card's equip button; the fourth is refused.
        for (const char* id : {"equip_sword", "equip_armor", "equip_clover", "equip_shield"}) {
            co_await Seconds(0.2);
            Characters::Common::Equipment* p = InInventory(id);
            auto* dragger = p ? p->GetNode().Find<Items::Equipments::EquipDragger>() : nullptr;
            // Skips a kind that is not in the inventory, and stops using the ally once it is gone,
            // while the loop still runs through the remaining ids.
            if (!dragger || !shown) continue;
            // The click on the piece must come first, as the equip button on the card acts on the
            // piece chosen there.
            dragger->OnClick();
            co_await Seconds(0.15);
            // Whether the piece was accepted is read from the count before and after: 2 to 3 is
            // "put on", 3 to 3 is "refused".
            const int before = shown->equipManager->EquipCount();
            card->OnEquipButtonClicked();
            Log::Info("GrowthShowcase: {} {}", id, shown->equipManager->EquipCount() > before ? "put on" : "refused");
        }
        if (shown)
            Log::Info("GrowthShowcase: wearing {}, attack {}, health {}, inventory {}", shown->equipManager->EquipCount(),
                      shown->stats->AttackOrigin(), shown->stats->MaxHealth(), inventory->Pieces().size());
        co_await Seconds(0.5);
        // The positions are logged in top-left pixels so that a script can aim real clicks at
        // them. The buttons are measured from their rectangles, the other ally from its collider
        // projected to the screen.
        if (popup->resetButton) LogPoint("reset button", TopLeftPixels(CentreOf(popup->resetButton->GetNode())));
        if (popup->closeButton) LogPoint("close button", TopLeftPixels(CentreOf(popup->closeButton->GetNode())));
        if (other && other->buttonCollider)
            LogPoint("other ally", TopLeftPixels(Core::ToolKits::PositionConvert2D::WorldPointToScreenPoint(
                                       other->buttonCollider->WorldBounds().Center())));
        Log::Info("GrowthShowcase: equipped");

        // Pieces won in the battle fly in from the board, one after another, until page two opens.
        co_await Seconds(1.0);
        auto* animator = Items::ItemsMoveAnimator::Instance();
        // Start points are spread along x so the pieces do not leave from one spot: 2.0 for the
        // first, 2.6 for the next, 5.0 for the sixth. Without an animator the loop does not run at
        // all.
        for (int i = 0; i < GrowthShowcase::ExtraPieces && animator; ++i) {
            if (Characters::Common::Equipment* p = Commons::Tools::SpawnFactory::SpawnEquipByRandom())
                animator->FlyEquipToInventory(*p, Core::ToolKits::PositionConvert2D::WorldPointToUIPoint(
                                                      {2.0f + 0.6f * static_cast<float>(i), 0.5f},
                                                      Core::ToolKits::CanvasType::UICanvas));
            co_await Seconds(0.12);
        }
        // Gives the last pieces time to land before the totals are logged.
        co_await Seconds(1.2);
        // CurrentPage counts from zero, hence the + 1 for the log.
        Log::Info("GrowthShowcase: inventory {} pieces, page {} of {}", inventory->Pieces().size(),
                  inventory->CurrentPage() + 1, inventory->PageCount());
    }
};

}  // namespace

void GrowthShowcase::Build() {
    // The battle comes first because the director's routine later looks up its "GameScene" node by
    // name.
    Manager::Scenes::GameSceneBuilder::Build();
    Node::CreateRoot("GrowthShowcaseDirector")->Add<GrowthShowcaseDirector>();
}

}  // namespace Showcase

BF_REGISTER_SCENE(Showcase::GrowthShowcase::kSceneName, &Showcase::GrowthShowcase::Build);
