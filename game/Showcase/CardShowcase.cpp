/*
 * Builds the battle scene, presets two of its counters and adds a director that shows the popups
 * as soon as it starts. In the demo the director also runs a routine that clicks deck cards,
 * starts the battle through the scene's own button handler and places one card from the hand.
 * Popups, cards or cells that cannot be found are skipped, so the scene still opens without them.
 */
#include "Showcase/CardShowcase.h"

#include <vector>

#include "Commons/Tools/GlobalEvents.h"
#include "Items/Cards/Card.h"
#include "Items/Cards/CardPlacement.h"
#include "Manager/Scenes/GameScene.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "UI/Counter/CoinCounterPopup.h"
#include "UI/Counter/ExpCounterPopup.h"
#include "UI/Popups/CardDeckPopup.h"
#include "UI/Popups/CardHandPopup.h"
#include "log/Log.h"
#include "scenes/Scenes.h"

namespace Showcase {

using namespace Engine;

namespace {

// Finds the scene's component through its node's name, and gives null when either the node or the
// component is absent.
Manager::Scenes::GameScene* BattleScene() {
    Node* n = FindNode("GameScene");
    return n ? n->Find<Manager::Scenes::GameScene>() : nullptr;
}

// Shows the popups at once, and in the demo plays the first steps of a battle by itself.
class CardShowcaseDirector : public Component {
    BF_COMPONENT(CardShowcaseDirector)
public:
    // BuildScene sets this right after adding the component, and Start reads it to decide whether
    // the routine runs.
    bool demo = false;

    void Start() override {
        for (Core::UI::DynamicUI* popup : Popups()) popup->PopupShow(0);
        Log::Info("CardShowcase: scene built");
        if (demo) StartRoutine(Demo());
    }

private:
    // Collects only the popups that exist, so the caller can use each pointer unchecked. The coin
    // counter is reached through its node's name, the others through their instance.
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

    Routine Demo() {
        co_await Seconds(0.8);
        auto* deck = UI::Popups::CardDeckPopup::Instance();
        if (!deck) co_return;
        // Three cards chosen by hand before the battle; the start fills in the rest.
        for (const char* id : {"Baker_A1", "Bard_A1", "Raptor_A1"}) {
            // An id the deck does not hold is passed over, and the routine still waits before the
            // next one.
            if (Items::Cards::Card* card = deck->GetCard(id)) card->OnClicked();
            co_await Seconds(0.15);
        }
        co_await Seconds(0.6);
        CardShowcase::StartBattle();
        co_await Seconds(2.4);
        // One card played: it cools down; cards the remaining bread cannot pay for wait.
        auto* hand = UI::Popups::CardHandPopup::Instance();
        // Index 1 is the second card of the hand, so at least two must be there.
        if (hand && hand->HandCount() > 1)
            if (Items::Cards::Card* card = hand->SelectedCard()[1].Get())
                if (UI::Cell* cell = UI::CellManager::GetCell(2, 3)) {
                    // Placing is tried only for an enabled card. The cell's marker and the drop
                    // event follow only when the ally was really placed, so a refused card changes
                    // neither.
                    if (card->IsEnable() && Items::Cards::CardPlacement::SpawnAlly(*card, *cell)) {
                        cell->SetLightMarker();
                        Commons::Tools::GlobalEvents::NotifyOnCardDropped(card);
                    }
                }
        Log::Info("CardShowcase: demo played");
    }
};

// Shared by both scenes, which differ only in the demo flag. The battle scene comes first because
// the counters preset below are part of it.
void BuildScene(bool demo) {
    Manager::Scenes::GameSceneBuilder::Build();
    // The counters take their totals before their first frame.
    if (auto* bread = UI::Counter::BreadCounterPopup::Instance()) bread->defaultBreadCount = CardShowcase::StartingBread;
    if (auto* exp = UI::Counter::ExpCounterPopup::Instance()) exp->defaultExpCount = CardShowcase::StartingExp;
    Node::CreateRoot("CardShowcaseDirector")->Add<CardShowcaseDirector>()->demo = demo;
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

// Also called by the demo routine, so the demo and an outside caller start the battle the same
// way; without a battle scene it only logs an error.
void CardShowcase::StartBattle() {
    if (Manager::Scenes::GameScene* scene = BattleScene()) scene->OnCombatStartButtonClick();
    else Log::Error("CardShowcase: no battle scene to start");
}

}  // namespace Showcase
