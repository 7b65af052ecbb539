// The card guide on the battle interface: opening pauses the battle and deals every ally card,
// the enemy tab every enemy card, the selected card's details are its definition's, clicks on
// other cards select them while the game is paused, and closing gives the pause back.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/EnemyDataList.h"
#include "Items/Cards/Card.h"
#include "Items/Cards/CardOwner.h"
#include "Manager/GameManager.h"
#include "Showcase/CardShowcase.h"
#include "UI/Components/EscapeKey.h"
#include "UI/Popups/CardGuidePopup.h"
#include "UI/Popups/SettingPopup.h"
#include "app/TestApp.h"
#include "input/Input.h"
#include "log/Log.h"
#include "scenes/Scenes.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonImage.h"
#include "time/Time.h"
#include "ui/Canvas.h"
#include "ui/Pointer.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"
#include "ui/Toggle.h"

using Items::Cards::Card;
using Manager::GameManager;
using UI::Popups::CardGuidePopup;

namespace {

struct Guide : ::testing::Test {
    Engine::TestApp app;
    CardGuidePopup* guide = nullptr;
    GameManager* game = nullptr;

    void SetUp() override {
        Engine::Log::SetEcho(false);
        Showcase::CardShowcase::Register();
        ASSERT_TRUE(Engine::Scenes::LoadNow(Showcase::CardShowcase::kSceneName));
        app.RunFor(1.0);
        guide = CardGuidePopup::Instance();
        game = GameManager::Instance();
        ASSERT_NE(guide, nullptr);
        ASSERT_TRUE(game && game->allyDataSO && game->enemyDataSO);
    }
    void TearDown() override {
        Engine::Time::SetScale(1);
        GameManager::IsPaused = false;
        Engine::Log::SetEcho(true);
    }
    void WaitLoaded() {
        for (int i = 0; i < 60 && guide->IsLoading(); ++i) app.Step();
        ASSERT_FALSE(guide->IsLoading());
        app.Step();
    }
    std::vector<std::string> ShownIds() const {
        std::vector<std::string> ids;
        for (const auto& h : guide->Cards())
            if (const Card* c = h.Get()) ids.push_back(c->cardId());
        return ids;
    }
    // The details on the panel are those of the definition.
    template <class Definition>
    void ExpectDetailsOf(const Definition& d) {
        EXPECT_EQ(guide->cardNameText->GetText(), d.charName);
        EXPECT_EQ(guide->descriptionText->GetText(), d.description);
        for (size_t i = 0; i < CardGuidePopup::StatsLabels.size(); ++i)
            EXPECT_EQ(guide->statsTexts[i]->GetText(), fmt::format("{}", d.GetStats(CardGuidePopup::StatsLabels[i])))
                << CardGuidePopup::StatsLabels[i];
        ASSERT_NE(guide->characterSkeleton->Data(), nullptr) << d.charId;
        EXPECT_EQ(guide->characterSkeleton->StartAnimation(), CardGuidePopup::PictureAnimation);
    }
    static Engine::Vec2 Centre(const Engine::Node& node) {
        const auto* r = node.Find<Engine::Ui::Rectangle>();
        Engine::Vec3 c[4];
        r->WorldCorners(c);
        return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    }
};

}  // namespace

TEST_F(Guide, OpeningPausesAndListsEveryAllyThenEveryEnemyWithTheirDetails) {
    guide->PopupShow(0);
    EXPECT_TRUE(GameManager::IsPaused);
    WaitLoaded();
    EXPECT_FLOAT_EQ(Engine::Time::Scale(), 0);
    EXPECT_FLOAT_EQ(Engine::Time::Dt(), 0);

    std::vector<std::string> allies;
    for (const auto& d : game->allyDataSO->list) allies.push_back(d.charId);
    EXPECT_EQ(ShownIds(), allies);
    for (size_t i = 0; i < guide->Cards().size(); ++i) {
        const Card* c = guide->Cards()[i].Get();
        EXPECT_EQ(c->cardOwner, Items::Cards::CardOwner::CardGuidePopup);
        EXPECT_EQ(c->GetNode().Name(), "Card_" + game->allyDataSO->list[i].charName);
        EXPECT_EQ(c->isHighlight(), i == 0) << "the first card is selected, the others dimmed";
    }
    EXPECT_EQ(guide->SelectedCard(), guide->Cards().front().Get());
    ExpectDetailsOf(game->allyDataSO->list.front());

    guide->factionEnemyToggle->SetOn(true);
    WaitLoaded();
    std::vector<std::string> enemies;
    for (const auto& d : game->enemyDataSO->list) enemies.push_back(d.charId);
    EXPECT_EQ(ShownIds(), enemies);
    ExpectDetailsOf(game->enemyDataSO->list.front());
    // Slots come in rows of five and stay: five allies made one row, three enemies need no more.
    EXPECT_EQ(guide->SlotCount(), 5u);
    EXPECT_TRUE(GameManager::IsPaused) << "the tab switch ran while the game was paused";

    // Back to the allies: rebuilt, and the first ally selected again.
    guide->factionAllyToggle->SetOn(true);
    WaitLoaded();
    EXPECT_EQ(ShownIds(), allies);
    ExpectDetailsOf(game->allyDataSO->list.front());
    // Cards reused from the pool carry their new character's name.
    for (size_t i = 0; i < guide->Cards().size(); ++i)
        EXPECT_EQ(guide->Cards()[i]->GetNode().Name(), "Card_" + game->allyDataSO->list[i].charName);
}

TEST_F(Guide, EachCharacterIsDrawnWithItsOwnRig) {
    // The enemies still share one stand-in template; the picture is each one's own figure.
    for (const auto& d : game->enemyDataSO->list) {
        auto data = CardGuidePopup::PictureData(d);
        ASSERT_NE(data, nullptr) << d.charId;
        EXPECT_EQ(data, Engine::SkeletonData::Load("skeletons/" + d.charId)) << d.charId;
        EXPECT_NE(data->FindAnimation(CardGuidePopup::PictureAnimation), nullptr) << d.charId;
    }
}

TEST_F(Guide, ClicksSelectOtherCardsWhilePausedAndTheSelectedOneChangesNothing) {
    guide->PopupShow(0);
    WaitLoaded();
    app.RunFor(0.5);  // the panel has flown in (real time)
    ASSERT_GE(guide->Cards().size(), 3u);
    Card* third = guide->Cards()[2].Get();
    app.Click(Centre(third->GetNode()));
    EXPECT_EQ(guide->SelectedCard(), third);
    EXPECT_TRUE(third->isHighlight());
    EXPECT_FALSE(guide->Cards()[0]->isHighlight());
    ExpectDetailsOf(game->allyDataSO->list[2]);

    // The selected card again: still selected and highlighted (not toggled off).
    app.Click(Centre(third->GetNode()));
    EXPECT_EQ(guide->SelectedCard(), third);
    EXPECT_TRUE(third->isHighlight());
}

TEST_F(Guide, ClosingResumesOnlyTheGuidesOwnPause) {
    // A close while the guide is not open leaves someone else's pause alone.
    GameManager::PauseGame();
    guide->PopupHide(0);
    app.Step();
    EXPECT_TRUE(GameManager::IsPaused);
    GameManager::ResumeGame();

    guide->PopupShow(0);
    WaitLoaded();
    app.RunFor(0.5);
    guide->PopupHide(0);
    app.RunFor(0.5);
    EXPECT_FALSE(GameManager::IsPaused);
    EXPECT_FLOAT_EQ(Engine::Time::Scale(), 1);
    EXPECT_GT(Engine::Time::Dt(), 0);
    EXPECT_FALSE(guide->isShowing());
    // The grid is kept for the next opening, which pauses again without dealing anew.
    const std::vector<std::string> before = ShownIds();
    guide->PopupShow(0);
    EXPECT_FALSE(guide->IsLoading());
    EXPECT_EQ(ShownIds(), before);
    EXPECT_TRUE(GameManager::IsPaused);
}

// The guide and the settings both hold the battle: closing the settings over an open guide must
// not let the battle run behind the guide (found by random play), and closing the guide then does.
TEST_F(Guide, TheSettingsClosedOverTheOpenGuideLeaveTheBattlePaused) {
    auto* settings = UI::Popups::SettingPopup::Instance();
    ASSERT_NE(settings, nullptr);
    guide->PopupShow(0);
    WaitLoaded();
    app.RunFor(0.5);
    ASSERT_TRUE(GameManager::IsPaused);
    settings->PopupShow(0);
    app.RunFor(0.5);
    settings->PopupHide(0);
    app.RunFor(0.5);
    EXPECT_TRUE(GameManager::IsPaused) << "the guide is still open";
    EXPECT_FLOAT_EQ(Engine::Time::Scale(), 0);
    guide->PopupHide(0);
    app.RunFor(0.5);
    EXPECT_FALSE(GameManager::IsPaused);
    EXPECT_FLOAT_EQ(Engine::Time::Scale(), 1);
    EXPECT_EQ(GameManager::PauseHolds(), 0);
}

TEST_F(Guide, CardsAreDealtFourAFrame) {
    guide->PopupShow(0);
    std::vector<size_t> perFrame;
    for (int i = 0; i < 8 && (guide->IsLoading() || perFrame.empty()); ++i) {
        perFrame.push_back(guide->Cards().size());
        app.Step();
    }
    // Nothing dealt before the slots' frame, then four, then the fifth.
    ASSERT_GE(perFrame.size(), 3u);
    EXPECT_EQ(perFrame[0], 0u);
    EXPECT_NE(std::find(perFrame.begin(), perFrame.end(), 4u), perFrame.end());
    EXPECT_EQ(guide->Cards().size(), 5u);
}

TEST_F(Guide, TheBattleInterfacesButtonOpensItAndItsCloseButtonClosesIt) {
    Engine::Node* open = game->uiCanvas->GetNode().Child("CardGuideButton");
    Engine::Node* close = guide->GetNode().Child("CloseButton");
    ASSERT_TRUE(open && close);
    app.Click(Centre(*open));
    app.Step();
    EXPECT_TRUE(guide->isShowing());
    EXPECT_TRUE(GameManager::IsPaused);
    WaitLoaded();
    app.RunFor(0.5);
    // The veil keeps the battle behind it out of reach: the open button is under it now.
    std::vector<Engine::Ui::Hit> hits;
    Engine::Ui::Pointer::HitAll(Centre(*open), hits);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().node->Name(), "CardGuideDim");
    app.Click(Centre(*close));
    app.RunFor(0.5);
    EXPECT_FALSE(guide->isShowing());
    EXPECT_FALSE(GameManager::IsPaused);
}

TEST_F(Guide, EscClosesItAndGivesThePauseBack) {
    auto* esc = Engine::Node::CreateRoot("Esc")->Add<UI::Components::EscapeKey>();
    guide->PopupShow(0);
    WaitLoaded();
    app.RunFor(0.5);
    esc->Press();
    app.RunFor(0.5);
    EXPECT_FALSE(guide->isShowing());
    EXPECT_FALSE(GameManager::IsPaused);
}
