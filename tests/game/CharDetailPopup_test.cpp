/*
 * Tests the popup that shows a character's stats, sells levels for experience and takes them back
 * for a partial refund. The fixture adds a canvas, the experience counter and the popup to a
 * character field, then starts the battle, without which taps are ignored. A test usually places
 * an ally on a cell, taps it and lets half a second pass while the popup comes in. From then on
 * the popup follows the ally's stats and worn pieces, while clicks on its buttons change the ally
 * and the shared experience count. Results are read from the ally, the counter and the popup's
 * texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "Characters/Common/Ally.h"
#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/CharacterHealthBar.h"
#include "Characters/Common/CharacterInteraction.h"
#include "Characters/Common/Equipment.h"
#include "Characters/Controller/EquipmentManager.h"
#include "Commons/AnimationCurveData.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/SpawnFactory.h"
#include "Items/Equipments/EquipmentData.h"
#include "Items/ItemsMoveAnimator.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "UI/Components/EquipSlot.h"
#include "UI/Counter/ExpCounterPopup.h"
#include "UI/Popups/CharDetailPopup.h"
#include "assets/Assets.h"
#include "camera/Camera.h"
#include "input/Input.h"
#include "physics/Collider.h"
#include "render/Sprites.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Group.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

using namespace CharacterTest;
using Characters::Common::Ally;
using Characters::Common::Character;
using Characters::Common::CharacterInteraction;
using Characters::Common::Equipment;
using Commons::CureName;
using Commons::Tools::GlobalEvents;
using Commons::Tools::SpawnFactory;
using UI::Counter::ExpCounterPopup;
using UI::Popups::CharDetailPopup;

namespace {

struct DetailField : Field {
    Engine::Node* canvas = nullptr;
    ExpCounterPopup* exp = nullptr;
    CharDetailPopup* popup = nullptr;
    Characters::Common::AllyData lobber;  // the stand-in figure with the lobber's record (price 100)

    void SetUp() override {
        Field::SetUp();
        pools->equipments = Engine::Node::CreateRoot("Equipments");
        canvas = Engine::Node::CreateRoot("UICanvas");
        canvas->Add<Engine::Ui::Canvas>();
        Engine::Node* n = canvas->CreateChild("ExpCounterPopup");
        n->Add<Engine::Ui::Rectangle>()->SetSize({200, 80});
        n->Add<Engine::Ui::Group>();
        exp = n->Add<ExpCounterPopup>();
        // With a start of zero, the experience in a test is what SetExp or a refund has put there.
        exp->defaultExpCount = 0;
        popup = CharDetailPopup::Build(*canvas);
        lobber = game->allyDataSO->Item(1);
        Manager::GameManager::IsStartGame = true;
        app.Step();
    }
    void TearDown() override {
        // The flag is static and would otherwise leave the battle running for the next test.
        Manager::GameManager::IsStartGame = false;
        Field::TearDown();
    }

    // Returns null after recording a failure when the cell or the ally is missing. EXPECT is used
    // because ASSERT cannot leave a function that returns a value, so the test carries on after a
    // failure here.
    Ally* Place(int row, int col) {
        UI::Cell* cell = UI::CellManager::GetCell(row, col);
        Ally* a = cell ? SpawnFactory::SpawnAlly(lobber, *cell) : nullptr;
        EXPECT_NE(a, nullptr);
        return a;
    }
    // Calls the handler directly, bypassing the mouse, the camera and hit testing. A second tap on
    // the ally being shown closes the popup. A failed ASSERT leaves just this helper, not the
    // calling test.
    static void Tap(Character* c) {
        Engine::Node* button = c->GetNode().FindPath("HeadFollower/ButtonCollider");
        ASSERT_NE(button, nullptr);
        CharacterInteraction* tap = button->Find<CharacterInteraction>();
        ASSERT_NE(tap, nullptr);
        tap->OnTap();
    }
    // Reaches the total by adding the difference, which is negative when lowering it: from 47,
    // SetExp(0) adds -47.
    void SetExp(int total) { exp->AddExp(total - ExpCounterPopup::Count()); }
    // A missing text gives a readable mismatch instead of a null access.
    std::string Text(const Engine::Ref<Engine::Ui::Text>& t) const { return t ? t->GetText() : "<none>"; }
    bool LevelUpEnabled() const { return popup->levelUpButton->Interactive(); }
    bool ResetEnabled() const { return popup->resetButton->Interactive(); }
};

}  // namespace

TEST_F(DetailField, LevelUpsCostTheUpgradePriceAndGrowByTheCurvesAndResetRefundsSeventyPercent) {
    auto curves = Engine::Assets::Get<Commons::AnimationCurveData>(Commons::AnimationCurveData::AssetPath);
    ASSERT_TRUE(curves);
    Ally* a = Place(2, 3);
    // Taken at level 1, before any purchase, as the base for both the growth formula and the check
    // after the reset.
    const float attack = a->stats->AttackOrigin();
    const float health = a->stats->MaxHealth();
    Tap(a);
    app.RunFor(0.5);
    ASSERT_EQ(CharDetailPopup::ShowingCharacter(), a);
    EXPECT_TRUE(popup->isShowing());

    // The price of a level is the level times a fifth of the card price: 20 at level 1, 40 at 2.
    EXPECT_EQ(a->GetUpgradeCost(), 20);
    EXPECT_EQ(Text(popup->levelCostValue), "20");
    SetExp(60);  // exactly both levels
    EXPECT_TRUE(LevelUpEnabled());
    popup->OnLevelUpButtonClick();
    EXPECT_EQ(ExpCounterPopup::Count(), 40);
    EXPECT_EQ(a->stats->Level(), 2);
    EXPECT_EQ(Text(popup->levelCostValue), "40");
    popup->OnLevelUpButtonClick();
    EXPECT_EQ(ExpCounterPopup::Count(), 0) << "the exact price leaves nothing";
    EXPECT_EQ(a->stats->Level(), 3);
    // Holds the sum paid so far, 20 + 40, and not the price of the next level, which happens to be
    // 60 as well. The reset computes its refund from it.
    EXPECT_EQ(a->stats->levelUpCost, 60);
    EXPECT_FALSE(LevelUpEnabled()) << "60 more are needed for level 4";
    EXPECT_EQ(popup->levelCostValue->GetColor(), CharDetailPopup::DisabledTextColor);
    popup->OnLevelUpButtonClick();
    EXPECT_EQ(a->stats->Level(), 3) << "a click without the experience buys nothing";
    EXPECT_EQ(ExpCounterPopup::Count(), 0);

    // Growth is read from the curve at the reached level and applied once to the level 1 value;
    // the two level-ups do not compound.
    const float g = curves->Evaluate(CureName::Step18Growth20, 3);
    EXPECT_FLOAT_EQ(a->stats->AttackOrigin(), attack * (1 + g));
    EXPECT_EQ(Text(popup->levelText), "3");
    // The popup shows the whole part, so the expected value is truncated before formatting.
    EXPECT_EQ(Text(popup->attackValue), CharDetailPopup::StatText(std::trunc(attack * (1 + g))));
    EXPECT_EQ(Text(popup->healthMaxValue), CharDetailPopup::StatText(std::trunc(a->stats->MaxHealth())));

    // Starting from 5 instead of 0 shows that the refund is added to the count and does not
    // replace it.
    SetExp(5);
    EXPECT_TRUE(ResetEnabled());
    popup->OnResetButtonClick();
    EXPECT_EQ(ExpCounterPopup::Count(), 5 + 42) << "70 % of 60";
    EXPECT_EQ(a->stats->Level(), 1);
    EXPECT_EQ(a->stats->levelUpCost, 0);
    EXPECT_FLOAT_EQ(a->stats->AttackOrigin(), attack);
    EXPECT_FLOAT_EQ(a->stats->MaxHealth(), health);
    EXPECT_EQ(Text(popup->levelText), "1");
    // The 47 now held cover the price of 20 that applies again at level 1.
    EXPECT_TRUE(LevelUpEnabled());
    EXPECT_EQ(popup->levelCostValue->GetColor(), CharDetailPopup::TextColor);

    // The refund is truncated: 25 spent gives 17 back, 1 gives nothing, 0 still announces 0.
    const std::pair<int, int> refunds[] = {{25, 17}, {10, 7}, {3, 2}, {1, 0}, {0, 0}};
    for (auto [spent, back] : refunds) {
        SetExp(0);
        // Written directly to reach sums that real level prices would not give.
        a->stats->levelUpCost = spent;
        std::vector<int> changes;
        // Registered after SetExp, so the list holds what the reset itself announces. As the count
        // was 0, the refund and the new total are the same number.
        auto c = GlobalEvents::OnExpCountChanged.Add([&](int v) { changes.push_back(v); });
        popup->OnResetButtonClick();
        GlobalEvents::OnExpCountChanged.Remove(c);
        EXPECT_EQ(ExpCounterPopup::Count(), back) << spent;
        EXPECT_EQ(changes, std::vector<int>{back}) << spent;
    }
}

TEST_F(DetailField, AMouseClickOnAnAllysClickAreaOpensItsPopup) {
    Engine::Camera* cam = Engine::Camera::CreateMain();
    cam->GetNode().SetPosition({0, 0, -10});
    // Half the view height is 5.4 units, so 1080 / 10.8 gives the 100 px used in the click below.
    cam->size = 5.4f;  // 100 px per world unit on the 1920 x 1080 test screen
    // A cell on the right: the shown popup covers the left half of the board, and the second
    // click must reach the ally, not the popup.
    Ally* a = Place(2, 9);
    // A new ally first walks to its cell. The run has a limit, and a negative result means the
    // limit was reached without the ally coming into view.
    ASSERT_TRUE(RunUntil([&] { return a->GetNode().Position().x > 4.5f; }, 6000) >= 0) << "walked into view";
    const Engine::Rect box = a->buttonCollider->WorldBounds();
    // Reads the bounds anew on each call because the ally may have moved since the last click.
    // World x = 4.5 becomes pixel 960 + 450 = 1410. Press and release get a frame each, so that
    // both are seen as separate input.
    auto click = [&] {
        const Engine::Vec2 p = a->buttonCollider->WorldBounds().Center();
        Engine::Input::InjectMouseMove({960 + p.x * 100, 540 + p.y * 100});
        Engine::Input::InjectMouseButton(0, true);
        app.Step();
        Engine::Input::InjectMouseButton(0, false);
        app.Step();
    };
    ASSERT_GT(box.w, 0);
    click();
    EXPECT_EQ(CharDetailPopup::ShowingCharacter(), a);
    // Lets the popup come in fully, so the second click is made with it covering its half of the
    // screen.
    app.RunFor(0.5);
    click();
    EXPECT_EQ(CharDetailPopup::ShowingCharacter(), nullptr) << "a second click closes it";
}

TEST_F(DetailField, TheButtonsTakeRealClicks) {
    Ally* a = Place(2, 3);
    SetExp(20);
    Tap(a);
    app.RunFor(0.5);
    // Corners 0 and 2 lie diagonally opposite, so their average is the button's centre. It goes to
    // the mouse unconverted, as canvas corners are already in screen pixels here.
    auto clickOn = [&](Engine::Node& node) {
        Engine::Vec3 c[4];
        node.Find<Engine::Ui::Rectangle>()->WorldCorners(c);
        Engine::Input::InjectMouseMove({(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f});
        Engine::Input::InjectMouseButton(0, true);
        app.Step();
        Engine::Input::InjectMouseButton(0, false);
        app.Step();
    };
    clickOn(popup->levelUpButton->GetNode());
    EXPECT_EQ(a->stats->Level(), 2);
    EXPECT_EQ(ExpCounterPopup::Count(), 0);
    clickOn(popup->resetButton->GetNode());
    EXPECT_EQ(a->stats->Level(), 1);
    // Level 2 cost 20, and 70 % of that is 14.
    EXPECT_EQ(ExpCounterPopup::Count(), 14);
    clickOn(popup->closeButton->GetNode());
    EXPECT_EQ(CharDetailPopup::ShowingCharacter(), nullptr);
}

TEST_F(DetailField, AtTheLevelCapLevelUpIsOffWhateverTheExperience) {
    Ally* a = Place(2, 3);
    // Sets the level without paying, so the experience given next is untouched until the click.
    a->stats->SetLevel(Commons::Tools::Const::CharMaxLevel, false);
    SetExp(1000000);
    Tap(a);
    app.RunFor(0.5);
    EXPECT_FALSE(LevelUpEnabled());
    EXPECT_EQ(popup->levelCostValue->GetColor(), CharDetailPopup::DisabledTextColor);
    popup->OnLevelUpButtonClick();
    // The literal also pins the value of the level cap constant.
    EXPECT_EQ(a->stats->Level(), 18);
    EXPECT_EQ(ExpCounterPopup::Count(), 1000000);
    EXPECT_TRUE(ResetEnabled());
}

TEST_F(DetailField, TapsSwitchTheShownAllyCloseItAndTheOldOneIsNoLongerFollowed) {
    Ally* a = Place(2, 3);
    Ally* b = Place(4, 5);
    SetExp(1000);
    Tap(a);
    app.RunFor(0.5);
    Tap(b);
    app.RunFor(0.5);
    ASSERT_EQ(CharDetailPopup::ShowingCharacter(), b);
    // The two allies get different levels, 4 and 9, so an update from the wrong one would be
    // visible in the text.
    b->stats->SetLevel(4, false);
    EXPECT_EQ(Text(popup->levelText), "4") << "the shown ally is followed live";
    a->stats->SetLevel(9, false);
    EXPECT_EQ(Text(popup->levelText), "4") << "the ally shown before is not listened to any more";
    b->stats->LostHealth(100);
    // The maximum is cut to a whole number for the text, while the bar's x scale is the remaining
    // fraction: a maximum of 400 would give 300/400 and 0.75.
    const int max = static_cast<int>(b->stats->MaxHealth());
    EXPECT_EQ(Text(popup->healthBarText), std::to_string(max - 100) + "/" + std::to_string(max));
    EXPECT_NEAR(popup->healthBar->GetNode().LocalScale().x, (max - 100.0f) / max, 1e-4f);

    Tap(b);
    EXPECT_EQ(CharDetailPopup::ShowingCharacter(), nullptr) << "the shown ally tapped again closes the popup";
    // The shown character is cleared at once, but the popup counts as showing until it has
    // finished flying out.
    app.RunFor(0.5);
    EXPECT_FALSE(popup->isShowing());

    // Taps before the battle starts do nothing.
    Manager::GameManager::IsStartGame = false;
    Tap(a);
    EXPECT_EQ(CharDetailPopup::ShowingCharacter(), nullptr);
}

TEST_F(DetailField, TheShownAllyDyingClosesThePopupAndLateClicksDoNothing) {
    Ally* a = Place(2, 3);
    // Ample experience, so a level-up click would succeed if the popup still acted on the dead
    // ally. That leaves the missing character as the reason nothing changes.
    SetExp(1000);
    Tap(a);
    app.RunFor(0.5);
    a->KillSelf();
    EXPECT_EQ(CharDetailPopup::ShowingCharacter(), nullptr);
    EXPECT_TRUE(popup->IsHiding()) << "still flying out, and tappable";
    popup->OnLevelUpButtonClick();
    popup->OnResetButtonClick();
    EXPECT_EQ(ExpCounterPopup::Count(), 1000);
    EXPECT_EQ(a->stats->Level(), 1);
    app.RunFor(1);
    EXPECT_FALSE(popup->isShowing());
}

TEST_F(DetailField, AnEnemyShowsNoPriceAndNoButtons) {
    EnemyProbe* e = SpawnEnemy({8, 0});
    // Rules out lack of experience as the cause of the disabled level-up button. The popup is
    // opened directly, without a tap.
    SetExp(1000);
    popup->PopupShow(e);
    app.RunFor(0.5);
    EXPECT_EQ(Text(popup->levelCostValue), "0");
    EXPECT_FALSE(LevelUpEnabled());
    EXPECT_FALSE(ResetEnabled());
}

TEST_F(DetailField, WornPiecesFillThePlacesAndResetSendsThemAllBack) {
    Ally* a = Place(2, 3);
    Tap(a);
    app.RunFor(0.5);
    std::vector<Equipment*> pieces = SpawnFactory::SpawnAllEquip();
    ASSERT_GE(pieces.size(), 4u);
    const float attack = a->stats->AttackOrigin();
    // Four pieces are offered to an ally that takes three. The refused one returns false and must
    // not be announced as added, or the popup would be told of a piece that is not worn.
    for (size_t i = 0; i < 4; ++i)
        if (a->equipManager->AddEquip(*pieces[i])) GlobalEvents::NotifyOnEquipAddedToCharacter(pieces[i]);
    EXPECT_EQ(a->equipManager->EquipCount(), 3);
    // Places fill in the order the pieces were put on, and a piece's node moves under the content
    // node of its slot.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(popup->equipSlots[i]->CurrentEquipment(), pieces[i]) << i;
        EXPECT_EQ(pieces[i]->GetNode().Parent(), popup->equipSlots[i]->content.Get());
        EXPECT_EQ(pieces[i]->state, Characters::Common::EquipmentState::InCharacter);
    }
    EXPECT_EQ(Text(popup->tipText), "投瓜手最多只能装备3件装备") << "the refused fourth piece is explained";
    EXPECT_GT(a->stats->AttackOrigin(), attack);
    auto* bar = a->healthBar.Get();
    ASSERT_NE(bar, nullptr);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(bar->equipRenderers[i]);
        EXPECT_EQ(bar->equipRenderers[i]->GetSprite(), Engine::Sprites::Find(pieces[i]->data->sprite)) << i;
        // A bar slot is hidden by setting its parent's x scale to 0, so 1 means it is visible.
        EXPECT_EQ(bar->equipRenderers[i]->GetNode().Parent()->LocalScale().x, 1) << "slot " << i << " shown";
    }

    int back = 0;
    auto c = GlobalEvents::OnEquipRemovedFromCharacter.Add([&](Equipment*) { ++back; });
    // No level was bought, yet the button still acts: a reset also strips the equipment. The three
    // removals are announced during the click itself.
    popup->OnResetButtonClick();
    GlobalEvents::OnEquipRemovedFromCharacter.Remove(c);
    EXPECT_EQ(back, 3);
    EXPECT_EQ(a->equipManager->EquipCount(), 0);
    EXPECT_FLOAT_EQ(a->stats->AttackOrigin(), attack);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(popup->equipSlots[i]->IsEmpty()) << i;
        EXPECT_EQ(bar->equipRenderers[i]->GetSprite(), nullptr) << i;
        EXPECT_EQ(bar->equipRenderers[i]->GetNode().Parent()->LocalScale().x, 0) << i;
    }
}

TEST_F(DetailField, PiecesTakenOffFlyToTheInventoryButtonAndAreAnnouncedOnlyWhenTheyLand) {
    Engine::Node* button = canvas->CreateChild("InventoryButton");
    auto* buttonRect = button->Add<Engine::Ui::Rectangle>();
    buttonRect->SetSize({80, 80});
    buttonRect->SetAnchoredPosition({700, -400});
    auto* animator = canvas->CreateChild("ItemsMoveAnimator")->Add<Items::ItemsMoveAnimator>();
    // The flights need this rectangle as their target, so it is assigned before the first frame
    // the animator takes part in.
    animator->inventoryButton = buttonRect;
    app.Step();
    Ally* a = Place(2, 3);
    std::vector<Equipment*> pieces = SpawnFactory::SpawnAllEquip();
    for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(a->equipManager->AddEquip(*pieces[i]));
    std::vector<Equipment*> landed;
    auto c = GlobalEvents::OnEquipRemovedFromCharacter.Add([&](Equipment* e) { landed.push_back(e); });
    a->equipManager->RemoveAllEquip();
    EXPECT_EQ(a->equipManager->EquipCount(), 0) << "the stats and the list change at once";
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(pieces[i]->isInFlight) << i;
    // The pop-up takes half the flight's time, then the half-second glide.
    app.RunFor(0.6);
    EXPECT_TRUE(landed.empty()) << "nothing lands before its flight is over";
    // The flight lasts 0.25 + 0.5 = 0.75 s. The check at 0.6 s falls before its end, and this one
    // at 0.9 s after it.
    app.RunFor(0.3);
    GlobalEvents::OnEquipRemovedFromCharacter.Remove(c);
    // The pieces land in reverse order of being put on, the last one first.
    EXPECT_EQ(landed, (std::vector<Equipment*>{pieces[2], pieces[1], pieces[0]}));
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(pieces[i]->isInFlight) << i;
}

TEST_F(DetailField, AFallenWearersPiecesComeOffWithoutTouchingItsFadingBar) {
    Ally* a = Place(2, 3);
    std::vector<Equipment*> pieces = SpawnFactory::SpawnAllEquip();
    ASSERT_GE(pieces.size(), 2u);
    ASSERT_TRUE(a->equipManager->AddEquip(*pieces[0]));
    ASSERT_TRUE(a->equipManager->AddEquip(*pieces[1]));
    auto* bar = a->healthBar.Get();
    // Remembered before the death, since the removal must leave the picture in the dead ally's bar
    // as it was.
    const Engine::Sprite* shown = bar->equipRenderers[1]->GetSprite();
    ASSERT_NE(shown, nullptr);
    a->KillSelf();
    int back = 0;
    auto c = GlobalEvents::OnEquipRemovedFromCharacter.Add([&](Equipment*) { ++back; });
    // Runs after the death on purpose: the pieces have to be given back although their wearer has
    // fallen.
    a->equipManager->RemoveAllEquip();
    GlobalEvents::OnEquipRemovedFromCharacter.Remove(c);
    EXPECT_EQ(back, 2) << "every piece still comes back";
    EXPECT_EQ(bar->equipRenderers[1]->GetSprite(), shown);
}

// Trailing zeros are dropped. The halves 0.125 and 0.375 are exact in binary and so are true ties:
// 12.5 hundredths go to 12 and 37.5 to 38, where plain rounding up would give 0.13 for the first.
TEST(CharDetailPopupText, StatsAreWrittenShortAndRoundedToTwoDecimalsHalfToEven) {
    const std::pair<float, const char*> texts[] = {{3, "3"}, {1.25f, "1.25"}, {0, "0"}, {750, "750"}, {0.1f, "0.1"}};
    for (auto [v, t] : texts) EXPECT_EQ(CharDetailPopup::StatText(v), t) << v;
    EXPECT_EQ(CharDetailPopup::StatText(CharDetailPopup::Round2(1.15f)), "1.15");
    EXPECT_EQ(CharDetailPopup::StatText(CharDetailPopup::Round2(1.98333f)), "1.98");
    EXPECT_EQ(CharDetailPopup::StatText(CharDetailPopup::Round2(0.125f)), "0.12") << "a half goes to even";
    EXPECT_EQ(CharDetailPopup::StatText(CharDetailPopup::Round2(0.375f)), "0.38");
}
