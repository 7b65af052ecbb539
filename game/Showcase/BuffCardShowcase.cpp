/*
 * Builds the battle scene and adds a director whose routine drives it in timed steps. The steps
 * depend on their order: the battle has to be started before the popup holds a first card, and
 * that card's id then steers the repeats, the choice of other kinds and the final click. The
 * routine stops with an error in the log when the scene, the popup or the starting card is not
 * there.
 */
#include "Showcase/BuffCardShowcase.h"

#include <string>

#include "Characters/Common/AllyDataList.h"
#include "Commons/Tools/SpawnFactory.h"
#include "Core/ToolKits/Log.h"
#include "Items/BuffCards/BuffCard.h"
#include "Items/BuffCards/BuffCardSO.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/GameScene.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "UI/CellManager.h"
#include "UI/Menu/BuffCardPopup.h"
#include "core/Core.h"
#include "routines/Routine.h"
#include "scenes/Scenes.h"

namespace Showcase {

using namespace Engine;
using Commons::Tools::SpawnFactory;
using Core::ToolKits::Log;
using UI::Menu::BuffCardPopup;

namespace {

class BuffCardShowcaseDirector : public Component {
    BF_COMPONENT(BuffCardShowcaseDirector)
public:
    void Start() override { StartRoutine(Run()); }

private:
    // Searches the root nodes in order and gives the first GameScene found, or null when no root
    // has one.
    static Manager::Scenes::GameScene* Scene() {
        for (Node* root : SceneRoots())
            if (auto* scene = root->Find<Manager::Scenes::GameScene>()) return scene;
        return nullptr;
    }

    static void Gain(const std::string& id) {
        if (BuffCardPopup* popup = BuffCardPopup::Instance()) popup->AddBuffCard(SpawnFactory::SpawnBuffCardById(id));
    }

    Routine Run() {
        // The opening pan and the popups' entry, then the start button.
        co_await Seconds(3.2);
        Manager::Scenes::GameScene* scene = Scene();
        BuffCardPopup* popup = BuffCardPopup::Instance();
        // Both pointers are used without further checks for the rest of the routine, so it ends
        // here if either is null.
        if (!scene || !popup) {
            Log::Error("BuffCardShowcase: the battle scene has no start or no buff-card popup");
            co_return;
        }
        scene->OnCombatStartButtonClick();
        co_await Seconds(0.5);
        const Manager::GameManager* game = Manager::GameManager::Instance();
        // The ally is optional: with no data list, an empty list or no such cell the routine goes
        // on without it.
        if (game && game->allyDataSO && game->allyDataSO->Count() > 0)
            if (UI::Cell* cell = UI::CellManager::GetCell(2, 2))
                SpawnFactory::SpawnAlly(game->allyDataSO->Item(0), *cell);

        std::string first;
        // Keeps the last id of the walk, which is the starting card as long as the start gave just
        // one kind.
        for (const auto& [id, info] : popup->BuffCards()) first = id;
        if (first.empty()) {
            Log::Error("BuffCardShowcase: the start gave no buff card");
            co_return;
        }
        Log::Info("BuffCardShowcase: the start gave {}", first);
        // Two more of the same kind bring a single starting card to a count of 3.
        for (int i = 0; i < 2; ++i) {
            co_await Seconds(0.3);
            Gain(first);
        }
        for (const auto& kind : SpawnFactory::BuffCards()) {
            // The held cards are keyed by id, so the size counts kinds and not copies: the loop
            // ends at three kinds, the first and two others.
            if (popup->BuffCards().size() >= 3) break;
            if (kind->buffCardId == first) continue;
            co_await Seconds(0.3);
            Gain(kind->buffCardId);
        }
        co_await Seconds(0.3);
        popup->PopupShow(0);
        co_await Seconds(0.6);
        const auto& held = popup->BuffCards();
        // The card is looked up again by id after the waits, and clicked only if its entry and its
        // widget still exist.
        if (auto it = held.find(first); it != held.end())
            if (Items::BuffCards::BuffCard* widget = it->second.BuffCard.Get()) widget->OnClick();
        for (const auto& [id, info] : popup->BuffCards()) Log::Info("BuffCardShowcase: {} x{}", id, info.Count);
    }
};

void BuildScene() {
    Manager::Scenes::GameSceneBuilder::Build();
    Node::CreateRoot("BuffCardShowcaseDirector")->Add<BuffCardShowcaseDirector>();
}

}  // namespace

void BuffCardShowcase::Build() { BuildScene(); }

}  // namespace Showcase

BF_REGISTER_SCENE(Showcase::BuffCardShowcase::kSceneName, &Showcase::BuffCardShowcase::Build);
