/*
 * Builds the card showcase and adds a director that opens the guide, switches its tab and clicks a
 * card, waiting between the steps. Without a guide popup the routine ends quietly after the first
 * wait.
 */
#include "Showcase/CardGuideShowcase.h"

#include "Core/ToolKits/Log.h"
#include "Items/Cards/Card.h"
#include "Showcase/CardShowcase.h"
#include "UI/Popups/CardGuidePopup.h"
#include "core/Core.h"
#include "routines/Routine.h"
#include "scenes/Scenes.h"
#include "ui/Toggle.h"

namespace Showcase {

namespace {

class CardGuideShowcaseDirector : public Engine::Component {
    BF_COMPONENT(CardGuideShowcaseDirector)
public:
    void Start() override { StartRoutine(Run()); }

private:
    Engine::Routine Run() {
        using UI::Popups::CardGuidePopup;
        co_await Engine::Seconds(0.6f);
        CardGuidePopup* guide = CardGuidePopup::Instance();
        if (!guide) co_return;
        guide->PopupShow(0);
        // Real time: the guide pauses the game.
        co_await Engine::RealSeconds(0.8);
        if (Engine::Ui::Toggle* tab = guide->factionEnemyToggle.Get()) tab->SetOn(true);
        while (guide->IsLoading()) co_await Engine::NextFrame();
        // The cards are read only after loading has ended. Index 1 is the second card, so a list
        // of one or none is left alone.
        if (guide->Cards().size() > 1)
            if (Items::Cards::Card* card = guide->Cards()[1].Get()) card->OnClicked();
        Core::ToolKits::Log::Info("CardGuideShowcase: enemy card shown");
    }
};

}  // namespace

void CardGuideShowcase::Build() {
    // The scene is built first, since the director has nothing to open without the popups in it.
    CardShowcase::Build();
    Engine::Node::CreateRoot("CardGuideShowcaseDirector")->Add<CardGuideShowcaseDirector>();
}

BF_REGISTER_SCENE(CardGuideShowcase::kSceneName, &CardGuideShowcase::Build);

}  // namespace Showcase
