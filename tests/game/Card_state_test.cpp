#include <gtest/gtest.h>

#include <stdexcept>

#include "Characters/Common/AllyData.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/MyColor.h"
#include "Items/Cards/Card.h"
#include "UI/Components/ShapeImage.h"
#include "UI/Components/SpriteNumberGUI.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "app/TestApp.h"
#include "time/Time.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Group.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

using Items::Cards::Card;
using Items::Cards::CardOwner;
using Items::Cards::CardState;
using UI::Counter::BreadCounterPopup;

namespace {

// A bread counter and hand cards of chosen prices and cooldowns, nothing else.
struct Hand {
    Engine::TestApp app;
    Engine::Node* canvas = nullptr;
    BreadCounterPopup* bread = nullptr;
    std::vector<std::unique_ptr<Characters::Common::AllyData>> records;

    explicit Hand(int startingBread) {
        canvas = Engine::Node::CreateRoot("Canvas");
        canvas->Add<Engine::Ui::Canvas>();
        Engine::Node* b = canvas->CreateChild("Bread");
        b->Add<Engine::Ui::Rectangle>();
        b->Add<Engine::Ui::Group>();
        bread = b->Add<BreadCounterPopup>();
        bread->defaultBreadCount = startingBread;
        Card::NoRecharge = false;
        app.Step();
    }
    ~Hand() { Card::NoRecharge = false; Engine::Time::SetScale(1); }

    Card* Make(int price, float cd, CardOwner owner = CardOwner::CardHandPopup) {
        auto record = std::make_unique<Characters::Common::AllyData>();
        record->charId = "Test_A" + std::to_string(records.size());
        record->cardPrice = price;
        record->cardCd = cd;
        // Built as a template and copied, so the card's creation step sees its parts.
        Engine::Node* n = Engine::Node::CreateTemplateRoot(record->charId);
        n->Add<Engine::Ui::Rectangle>()->SetSize({140, 176});
        n->Add<Engine::Ui::Image>();
        n->Add<Engine::Ui::Button>();
        Card* t = n->Add<Card>();
        Engine::Node* pic = n->CreateChild("Picture");
        pic->Add<Engine::Ui::Rectangle>();
        t->cardImage = pic->Add<UI::Components::ShapeImage>();
        Engine::Node* mask = n->CreateChild("Mask");
        mask->Add<Engine::Ui::Rectangle>();
        t->cardMaskImage = mask->Add<Engine::Ui::Image>();
        Engine::Node* priceNode = n->CreateChild("Price");
        priceNode->Add<Engine::Ui::Rectangle>();
        t->priceText = priceNode->Add<UI::Components::SpriteNumberGUI>();
        t->priceText->SetColor({1, 0.9f, 0.5f, 1});
        Engine::Node* glow = n->CreateChild("Glow");
        glow->Add<Engine::Ui::Rectangle>();
        t->cardGlow = glow->Add<Engine::Ui::Image>();
        Card* c = Engine::Clone(*n, canvas, record->charId)->Find<Card>();
        c->Initialize(*record);
        c->cardOwner = owner;
        records.push_back(std::move(record));
        return c;
    }
};

bool Looks(const Card* c, bool gray, bool dark) { return c->IsGray() == gray && c->IsDark() == dark; }

}  // namespace

// Ready, waiting and back with the bread total; a selection elsewhere keeps a card that becomes
// ready darkened; the price text follows grey and dark.
TEST(CardState, FollowsTheBreadTotal) {
    Hand h(150);
    Card* card = h.Make(100, 5);
    Card* other = h.Make(20, 5);
    h.app.Step();  // first frame: hand cards judge the bread
    EXPECT_EQ(card->cardState, CardState::Ready);
    EXPECT_TRUE(Looks(card, false, false));
    EXPECT_TRUE(card->IsEnable());

    h.bread->AddBread(-60);  // 90 < 100
    EXPECT_EQ(card->cardState, CardState::Waiting);
    EXPECT_TRUE(Looks(card, true, true));
    EXPECT_EQ(card->priceText->GetColor(), Commons::Tools::MyColor::GrayColor);
    EXPECT_FALSE(card->IsEnable());

    // Another card is selected while bread comes back: ready, no longer grey, but still dark.
    other->SetGlowHighlight(true);
    h.bread->AddBread(20);
    EXPECT_EQ(card->cardState, CardState::Ready);
    EXPECT_TRUE(Looks(card, false, true));
    const Engine::Color c = card->priceText->GetColor();
    EXPECT_NEAR(c.r, 0.7f, 1e-5f);
    EXPECT_NEAR(c.g, 0.63f, 1e-5f);
    EXPECT_NEAR(c.a, 0.7f, 1e-5f) << "70 % of the original colour, alpha included";
    other->SetGlowHighlight(false);
    card->SetDark(false);
    EXPECT_TRUE(Looks(card, false, false));
    EXPECT_EQ(card->priceText->GetColor(), (Engine::Color{1, 0.9f, 0.5f, 1}));

    // The grey look is a shared material that differs only in "_GrayBlend".
    h.bread->AddBread(-100);
    EXPECT_EQ(card->cardImage->GetMaterial(), Card::GrayMaterial());
    EXPECT_EQ(Card::GrayMaterial()->GetInt(Card::GrayBlend()), 1);
    h.bread->AddBread(100);
    EXPECT_EQ(card->cardImage->GetMaterial(), Card::PlainMaterial());

    EXPECT_THROW(card->TransitionToState(static_cast<CardState>(9)), std::out_of_range);
}

// The cooldown empties its mask over the card's cooldown on game time, stands still while the game
// is paused, and ends in Waiting when bread is short.
TEST(CardState, CooldownTimingAndItsEnd) {
    Hand h(100);
    Card* card = h.Make(100, 5);
    h.app.Step();
    h.bread->AddBread(-100);  // played: the price is paid
    card->TransitionToState(CardState::Cooling);
    EXPECT_TRUE(card->IsDark());
    EXPECT_TRUE(card->IsGray()) << "unaffordable while cooling";
    h.app.RunFor(2.5);
    EXPECT_EQ(card->cardState, CardState::Cooling);
    EXPECT_NEAR(card->cardMaskImage->FillAmount(), 0.5f, 0.02f);
    Engine::Time::SetScale(0);
    h.app.RunFor(10);
    EXPECT_EQ(card->cardState, CardState::Cooling);
    EXPECT_NEAR(card->cardMaskImage->FillAmount(), 0.5f, 0.02f);
    Engine::Time::SetScale(1);
    h.app.RunFor(2.4);
    EXPECT_EQ(card->cardState, CardState::Cooling);
    EXPECT_TRUE(card->IsMask());
    h.app.RunFor(0.2);
    EXPECT_EQ(card->cardState, CardState::Waiting) << "bread is short when the cooldown ends";
    EXPECT_FALSE(card->IsMask());
    EXPECT_FALSE(card->cardMaskImage->GetNode().ActiveFlag());
    h.bread->AddBread(100);
    EXPECT_EQ(card->cardState, CardState::Ready);
    EXPECT_TRUE(card->IsEnable());
}

TEST(CardState, ZeroCooldownAndNoRecharge) {
    struct Case {
        float cd;
        bool noRecharge;
    };
    for (const Case& c : {Case{0, false}, Case{8, true}}) {
        SCOPED_TRACE(c.cd);
        Hand h(500);
        Card* card = h.Make(100, c.cd);
        h.app.Step();
        Card::NoRecharge = c.noRecharge;
        card->TransitionToState(CardState::Cooling);
        if (c.noRecharge) EXPECT_EQ(card->cardState, CardState::Ready) << "no routine at all";
        h.app.Step();
        EXPECT_EQ(card->cardState, CardState::Ready);
        EXPECT_TRUE(card->IsEnable());
    }
}

// Only hand cards follow bread. A deck card greyed while its copy was in the hand used to stay grey
// when bread was short, so it could never be clicked again nor fill the hand.
TEST(CardState, DeckCardsComeBackWhateverTheBread) {
    Hand h(10);
    Card* deckCard = h.Make(100, 5, CardOwner::CardDeckPopup);
    h.app.Step();
    deckCard->SetGray(true);
    deckCard->SetDark(true);
    EXPECT_FALSE(deckCard->IsEnable());
    deckCard->SetGray(false);
    deckCard->SetDark(false);
    EXPECT_TRUE(deckCard->IsEnable());
    h.bread->AddBread(-5);  // deck cards do not react to bread
    EXPECT_TRUE(deckCard->IsEnable());
    EXPECT_EQ(deckCard->cardState, CardState::Ready);
}

// The removal mode darkens the whole hand; a card whose cooldown ends meanwhile used to brighten and
// could be played while the mode was still on.
TEST(CardState, RemovalModeKeepsTheHandDark) {
    Hand h(500);
    Card* card = h.Make(100, 1);
    h.app.Step();
    card->TransitionToState(CardState::Cooling);
    Card::SetRemovalMode(true);
    h.app.RunFor(1.5);
    EXPECT_EQ(card->cardState, CardState::Ready);
    EXPECT_TRUE(card->IsDark());
    EXPECT_FALSE(card->IsEnable());
    Card::SetRemovalMode(false);
    card->SetDark(false);
    EXPECT_TRUE(card->IsEnable());
}

// Guide cards: a click reports the card's highlight; a highlighted card has no mask, any other one
// is covered by the half-black mask. An owner outside the three places is refused.
TEST(CardState, GuideCardsHighlightAndMask) {
    Hand h(0);
    Card* guide = h.Make(0, 0, CardOwner::CardGuidePopup);
    h.app.Step();
    std::vector<bool> clicks;
    Engine::Connection c = Commons::Tools::GlobalEvents::OnClickGuideCard.Add(
        h.canvas, [&](Card* card, bool highlight) { if (card == guide) clicks.push_back(highlight); });

    guide->SetHighlight(true);
    EXPECT_NEAR(guide->GetNode().LocalScale().x, Card::GlowScale, 1e-5f);
    EXPECT_FALSE(guide->cardMaskImage->GetNode().ActiveFlag());
    guide->OnClicked();
    guide->SetHighlight(false);
    EXPECT_NEAR(guide->GetNode().LocalScale().x, 1, 1e-5f);
    EXPECT_TRUE(guide->cardMaskImage->GetNode().ActiveFlag());
    EXPECT_EQ(guide->cardMaskImage->GetColor(), Card::MaskUnessentialColor);
    EXPECT_EQ(clicks, std::vector<bool>{true});
    Commons::Tools::GlobalEvents::OnClickGuideCard.Remove(c);

    guide->cardOwner = static_cast<CardOwner>(5);
    EXPECT_THROW(guide->OnClicked(), std::out_of_range);
}
