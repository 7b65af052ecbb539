#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "Commons/Tools/GlobalEvents.h"
#include "Core/ToolKits/NumberFormat.h"
#include "Items/Cards/Card.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "UI/Counter/CoinCounterPopup.h"
#include "UI/Counter/ExpCounterPopup.h"
#include "Showcase/CardShowcase.h"
#include "UI/Popups/CardDeckPopup.h"
#include "app/TestApp.h"
#include "scenes/Scenes.h"
#include "time/Time.h"
#include "tween/Tween.h"
#include "ui/Canvas.h"
#include "ui/Group.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

using Commons::Tools::GlobalEvents;
using UI::Counter::BreadCounterPopup;
using UI::Counter::ExpCounterPopup;

namespace {

template <class T>
T* MakeCounter(Engine::Node* canvas, const char* name, Engine::Ui::Text** textOut) {
    Engine::Node* n = canvas->CreateChild(name);
    n->Add<Engine::Ui::Rectangle>()->SetSize({300, 90});
    n->Add<Engine::Ui::Group>();
    T* counter = n->Add<T>();
    Engine::Node* t = n->CreateChild("Value");
    t->Add<Engine::Ui::Rectangle>()->Stretch();
    *textOut = t->Add<Engine::Ui::Text>();
    counter->value = *textOut;
    return counter;
}

struct BreadFixture {
    Engine::TestApp app;
    Engine::Node* canvas = nullptr;
    BreadCounterPopup* bread = nullptr;
    Engine::Ui::Text* text = nullptr;
    std::vector<int> changes;
    Engine::Connection listener;

    BreadFixture() {
        canvas = Engine::Node::CreateRoot("Canvas");
        canvas->Add<Engine::Ui::Canvas>();
        bread = MakeCounter<BreadCounterPopup>(canvas, "BreadCounter", &text);
        bread->defaultBreadCount = 50;
        listener = GlobalEvents::OnBreadCountChanged.Add(canvas, [this](int change) { changes.push_back(change); });
        app.Step();  // Start: the total resets to the configured amount
    }
    ~BreadFixture() {
        GlobalEvents::OnBreadCountChanged.Remove(listener);
        BreadCounterPopup::SetItemFlight({});
        Engine::Time::SetScale(1);
    }
};

}  // namespace

TEST(NumberFormat, GroupsOfThreeWithCommas) {
    struct Case {
        long long value;
        const char* text;
    };
    const Case cases[] = {{0, "0"},           {7, "7"},
                          {999, "999"},       {1000, "1,000"},
                          {12345, "12,345"},  {1234567, "1,234,567"},
                          {-1234567, "-1,234,567"}, {INT_MIN, "-2,147,483,648"}};
    for (const Case& c : cases) EXPECT_EQ(Core::ToolKits::NumberFormat::N0(c.value), c.text) << c.value;
}

// 120 s of battle with a 10 s pause in the middle: 25 bread every 20 s of game time, each
// credited when its picture has flown to the counter (1.5 s later), nothing while paused, and
// nothing after the battle stops.
TEST(BreadCounter, AutomaticBreadOverTwoMinutesWithAPause) {
    BreadFixture f;
    EXPECT_EQ(BreadCounterPopup::Count(), 50);
    EXPECT_EQ(f.text->GetText(), "50");
    // The flight of the battle's item animator: the picture lands 1.5 s of game time later.
    int flights = 0;
    BreadCounterPopup::SetItemFlight([&](const std::string& sprite, Engine::Vec2, std::function<void()> arrive) {
        EXPECT_EQ(sprite, "icon_bread");
        ++flights;
        Engine::Tweens::After(1.5f, std::move(arrive));
    });

    GlobalEvents::NotifyOnGameStateChanged(true);
    GlobalEvents::NotifyOnGameStateChanged(true);  // a second start must not double the income
    f.app.RunFor(20.5);
    EXPECT_EQ(flights, 1);
    EXPECT_EQ(BreadCounterPopup::Count(), 50) << "credited only on arrival";
    f.app.RunFor(1.5);
    EXPECT_EQ(BreadCounterPopup::Count(), 75);
    EXPECT_EQ(f.text->GetText(), "75");

    f.app.RunFor(28);  // 50 s of game time: the second delivery is in
    EXPECT_EQ(BreadCounterPopup::Count(), 100);
    Engine::Time::SetScale(0);
    f.app.RunFor(10);
    EXPECT_EQ(BreadCounterPopup::Count(), 100);
    EXPECT_EQ(flights, 2);
    Engine::Time::SetScale(1);
    f.app.RunFor(60);  // game time 110 s: deliveries at 60, 80 and 100 have landed
    EXPECT_EQ(flights, 5);
    EXPECT_EQ(BreadCounterPopup::Count(), 50 + 5 * 25);

    GlobalEvents::NotifyOnGameStateChanged(false);
    EXPECT_FALSE(f.bread->IsAutoIncrementRunning());
    f.app.RunFor(30);
    EXPECT_EQ(BreadCounterPopup::Count(), 175);
    EXPECT_EQ(f.changes, (std::vector<int>{25, 25, 25, 25, 25}));
}

// Producers send bread from the board; without an item animator it is credited at once.
TEST(BreadCounter, ProducersSpendingAndZeroChanges) {
    BreadFixture f;
    f.bread->SpawnBreadAndMove({1.5f, -0.1f}, 25, Core::ToolKits::PositionType::WordPosition);
    EXPECT_EQ(BreadCounterPopup::Count(), 75);

    f.bread->AddBread(0);
    EXPECT_EQ(f.changes, std::vector<int>{25}) << "a change of 0 is not announced";

    // Playing a card pays its price; a price equal to the total leaves 0.
    Engine::Node* cardNode = f.canvas->CreateChild("Card");
    cardNode->Add<Engine::Ui::Rectangle>();
    auto* card = cardNode->Add<Items::Cards::Card>();
    card->cardPrice = 75;
    GlobalEvents::NotifyOnCardDropped(card);
    EXPECT_EQ(BreadCounterPopup::Count(), 0);
    EXPECT_EQ(f.changes, (std::vector<int>{25, -75}));
    EXPECT_EQ(f.text->GetText(), "0");
}

TEST(ExpCounter, ZeroIsAnnouncedAndGainsBumpOnce) {
    Engine::TestApp app;
    Engine::Node* canvas = Engine::Node::CreateRoot("Canvas");
    canvas->Add<Engine::Ui::Canvas>();
    Engine::Ui::Text* text = nullptr;
    ExpCounterPopup* exp = MakeCounter<ExpCounterPopup>(canvas, "ExpCounter", &text);
    exp->defaultExpCount = 1234560;
    std::vector<int> changes;
    Engine::Connection c = GlobalEvents::OnExpCountChanged.Add(canvas, [&](int v) { changes.push_back(v); });
    app.Step();
    EXPECT_EQ(text->GetText(), "1,234,560");

    exp->AddExp(0);
    EXPECT_EQ(changes, std::vector<int>{0});
    const int before = Engine::Tweens::LiveCount();
    exp->AddExp(7);
    app.RunFor(0.1);
    exp->AddExp(0);
    exp->AddExp(3);  // within 0.3 s: the same bump restarts
    EXPECT_EQ(Engine::Tweens::LiveCount(), before + 1);
    app.RunFor(1);
    EXPECT_NEAR(exp->GetNode().LocalScale().x, 1, 1e-4f);
    EXPECT_EQ(ExpCounterPopup::Count(), 1234570);
    EXPECT_EQ(text->GetText(), "1,234,570");
    EXPECT_EQ(changes, (std::vector<int>{0, 7, 0, 3}));
    GlobalEvents::OnExpCountChanged.Remove(c);
}

// A new battle scene starts from the configured totals, and its counter listens once: one drop
// pays once, however many battles came before.
TEST(BreadCounter, EveryBattleSceneStartsFreshAndPaysOnce) {
    Engine::TestApp app;
    Showcase::CardShowcase::Register();
    for (int battle = 0; battle < 3; ++battle) {
        SCOPED_TRACE(battle);
        ASSERT_TRUE(Engine::Scenes::LoadNow(Showcase::CardShowcase::kSceneName));
        app.RunFor(0.5);
        EXPECT_EQ(BreadCounterPopup::Count(), Showcase::CardShowcase::StartingBread);
        EXPECT_EQ(ExpCounterPopup::Count(), 1280);
        BreadCounterPopup::Instance()->AddBread(-40);
        auto* deck = UI::Popups::CardDeckPopup::Instance();
        ASSERT_NE(deck, nullptr);
        Items::Cards::Card* card = deck->GetCard("Baker_A1");
        GlobalEvents::NotifyOnCardDropped(card);
        EXPECT_EQ(BreadCounterPopup::Count(), Showcase::CardShowcase::StartingBread - 40 - card->cardPrice);
    }
}
