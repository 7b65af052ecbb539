// Taps on characters and the selection look they move, the pointer's view of the board, the click
// area that follows a character's height, and the fall and launch motions.
#include <gtest/gtest.h>

#include <cmath>

#include "CharacterFixture.h"
#include "Characters/Common/Ally.h"
#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/CharacterHealthBar.h"
#include "Characters/Common/CharacterHelper.h"
#include "Characters/Common/CharacterInteraction.h"
#include "Characters/Common/Enemy.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/EffectsController.h"
#include "Commons/Tools/SpawnFactory.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "UI/MapDragger.h"
#include "UI/Popups/CharDetailPopup.h"
#include "camera/Camera.h"
#include "skeleton/AnimationState.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"
#include "input/Input.h"
#include "tween/Tween.h"
#include "ui/Canvas.h"

using namespace CharacterTest;
using Characters::Common::Ally;
using Characters::Common::Character;
using Characters::Common::CharacterHelper;
using Characters::Common::CharacterInteraction;
using Characters::Common::Enemy;
using Characters::Controller::AnimState;
using Commons::Tools::SpawnFactory;
using UI::Popups::CharDetailPopup;

namespace {

struct Taps : Field {
    Engine::Camera* camera = nullptr;
    void SetUp() override {
        Field::SetUp();
        camera = Engine::Camera::CreateMain();
        camera->GetNode().SetPosition({0, 0, -10});
        camera->size = 5.4f;  // 100 px per world unit on the 1920 x 1080 test screen
        Engine::Node* canvas = Engine::Node::CreateRoot("UICanvas");
        canvas->Add<Engine::Ui::Canvas>();
        CharDetailPopup::Build(*canvas);
        Manager::GameManager::IsStartGame = true;
        UI::MapDragger::MoveDistanceSqr = 0;
        app.Step();
    }
    void TearDown() override {
        Manager::GameManager::IsStartGame = false;
        CharacterInteraction::IsCharacterClickEnabled = true;
        UI::MapDragger::MoveDistanceSqr = 0;
        Field::TearDown();
    }
    Ally* Place(const char* id, int row, int col) {
        const auto& list = *game->allyDataSO;
        for (int i = 0; i < list.Count(); ++i)
            if (list.Item(i).charId == id)
                if (UI::Cell* cell = UI::CellManager::GetCell(row, col)) return SpawnFactory::SpawnAlly(list.Item(i), *cell);
        ADD_FAILURE() << "no " << id;
        return nullptr;
    }
    Ally* PlaceStanding(int row, int col, const char* id = "Baker_A1") {
        Ally* a = Place(id, row, col);
        EXPECT_GE(RunUntil([&] { return a->animator->isReached(); }), 0) << "walked to its cell";
        return a;
    }
    static CharacterInteraction* Tapper(Character* c) {
        Engine::Node* button = c->GetNode().FindPath("HeadFollower/ButtonCollider");
        return button ? button->Find<CharacterInteraction>() : nullptr;
    }
    static bool Lit(Character* c) { return c->effector->isHighlight && c->effector->OutlineOn(); }
    // The screen point of a world point (1920 x 1080, 100 px per unit, camera at the origin).
    Engine::Vec2 Screen(Engine::Vec2 world) const {
        const Engine::Vec3 cam = camera->GetNode().Position();
        return {960 + (world.x - cam.x) * 100, 540 + (world.y - cam.y) * 100};
    }
};

}  // namespace

TEST_F(Taps, ATapMovesTheSelectionLookAndTappingTheSelectedOneAgainClearsIt) {
    Ally* a = PlaceStanding(1, 2);
    Ally* b = PlaceStanding(3, 4);
    Tapper(a)->OnTap();
    EXPECT_TRUE(Lit(a));
    EXPECT_EQ(a->GetNode().Layer(), Engine::Layers::Index("UI")) << "drawn above the dimmed scene";
    EXPECT_EQ(CharDetailPopup::ShowingCharacter(), a);
    app.RunFor(0.5);
    Tapper(b)->OnTap();
    EXPECT_FALSE(Lit(a)) << "the highlight moved";
    EXPECT_TRUE(Lit(b));
    app.RunFor(0.5);
    Tapper(b)->OnTap();
    EXPECT_FALSE(Lit(b)) << "tapping the shown character deselects it";
    EXPECT_EQ(CharDetailPopup::ShowingCharacter(), nullptr);
}

// A real click anywhere on the figure, from the feet to the bar, selects it (not only at its head).
TEST_F(Taps, AClickOnTheBodySelectsTheCharacter) {
    Ally* a = PlaceStanding(2, 3);
    app.Run(4);
    const Engine::Vec2 feet = a->position2D();
    for (float up : {0.25f, 0.8f, 1.6f}) {
        SCOPED_TRACE(up);
        Engine::Input::InjectMouseMove(Screen({feet.x, feet.y + up}));
        Engine::Input::InjectMouseButton(0, true);
        app.Step();
        Engine::Input::InjectMouseButton(0, false);
        app.Step();
        EXPECT_EQ(CharDetailPopup::ShowingCharacter(), a);
        EXPECT_TRUE(Lit(a));
        app.RunFor(0.5);
        Tapper(a)->OnTap();  // deselect for the next click
        app.RunFor(0.5);
    }
}

// A tap does nothing before the battle, while a card is being placed or allies sent home (also
// after a new character was made meanwhile: making one used to switch taps back on), and at the
// end of a map drag.
TEST_F(Taps, TapsThatMustDoNothing) {
    Ally* a = PlaceStanding(2, 3);
    struct Case {
        const char* what;
        std::function<void()> before, after;
    };
    const Case cases[] = {
        {"before the battle", [] { Manager::GameManager::IsStartGame = false; },
         [] { Manager::GameManager::IsStartGame = true; }},
        {"while a card is placed", [&] { game->HideCharacterAndShowCellCard(true, "x"); },
         [&] { game->HideCharacterAndShowCellCard(false, {}); }},
        {"while placing, after a new enemy came",
         [&] {
             game->HideCharacterAndShowCellCard(true, "x");
             ASSERT_NE(SpawnFactory::SpawnEnemyInPosition(UI::CellManager::GetCellPosition(4, 11), "Cheems_E1"), nullptr);
         },
         [&] { game->HideCharacterAndShowCellCard(false, {}); }},
        {"at the end of a map drag", [] { UI::MapDragger::MoveDistanceSqr = 1e6f; },
         [] { UI::MapDragger::MoveDistanceSqr = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        Tapper(a)->OnTap();
        EXPECT_FALSE(Lit(a));
        EXPECT_EQ(CharDetailPopup::ShowingCharacter(), nullptr);
        c.after();
    }
    Tapper(a)->OnTap();
    EXPECT_TRUE(Lit(a)) << "afterwards taps work again";
}

TEST_F(Taps, TheClickAreaLiesInFrontOfTheBoardAndFollowsTheCharactersHeight) {
    Ally* a = PlaceStanding(2, 3);
    Engine::Collider* box = a->buttonCollider.Get();
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->GetNode().Position().z, CharacterInteraction::ClickAreaZ, 0.1f) << "about -1, by the depth of its row";
    Engine::Node& bar = a->healthBar->GetNode();
    const auto height = [&] { return bar.Position().y - a->GetNode().Position().y; };
    app.Run(4);
    EXPECT_NEAR(box->Size().y, height(), 1e-4f);
    EXPECT_NEAR(box->Offset().y, -0.5f * height(), 1e-4f);
    const Engine::Rect r = box->WorldBounds();
    EXPECT_NEAR(r.y + r.h, bar.Position().y, 1e-3f) << "from the bar";
    EXPECT_NEAR(r.y, a->GetNode().Position().y + (box->GetNode().Position().y - bar.Position().y), 1e-3f);

    // A taller figure: the area follows within four frames; a change under 0.1 is left alone.
    const float before = box->Size().y;
    bar.Translate({0, 0.05f, 0});
    app.Run(4);
    EXPECT_FLOAT_EQ(box->Size().y, before);
    bar.Translate({0, 0.45f, 0});
    app.Run(4);
    EXPECT_NEAR(box->Size().y, before + 0.5f, 1e-4f);
}

TEST_F(Taps, ThePointerFindsTheCharacterUnderItAndAnAllyOnlyWhereTheAreaIsAnAllys) {
    Ally* a = PlaceStanding(2, 3);
    Enemy* e = SpawnFactory::SpawnEnemyInPosition(UI::CellManager::GetCellPosition(4, 8), "Cheems_E1");
    ASSERT_NE(e, nullptr);
    app.Run(8);
    const Engine::Vec2 overAlly = Screen(a->buttonCollider->WorldBounds().Center());
    const Engine::Vec2 overEnemy = Screen(e->buttonCollider->WorldBounds().Center());
    const Engine::Vec2 overNothing = Screen({0, 4.9f});

    Ally* ally = nullptr;
    Character* any = nullptr;
    EXPECT_TRUE(CharacterHelper::IsPointerOver(overAlly, ally));
    EXPECT_EQ(ally, a);
    EXPECT_FALSE(CharacterHelper::IsPointerOver(overEnemy, ally)) << "an enemy's area has no Ally tag";
    EXPECT_EQ(ally, nullptr);
    EXPECT_TRUE(CharacterHelper::IsPointerOver(overEnemy, any));
    EXPECT_EQ(any, e);
    EXPECT_FALSE(CharacterHelper::IsPointerOver(overNothing, any));
    EXPECT_EQ(any, nullptr);

    // Highlight moves the look along a drag; the same target again stays lit; none only clears.
    Engine::Handle<Character> cache;
    Ally* target = a;
    CharacterHelper::Highlight(target, cache);
    CharacterHelper::Highlight(target, cache);
    EXPECT_TRUE(Lit(a));
    EXPECT_EQ(cache.Get(), a);
    Ally* none = nullptr;
    CharacterHelper::Highlight(none, cache);
    EXPECT_FALSE(Lit(a));
    EXPECT_EQ(cache.Get(), nullptr);
    CharacterHelper::Highlight(target, cache);
    CharacterHelper::Unhighlight(target);
    EXPECT_FALSE(Lit(a));
    EXPECT_EQ(target, nullptr);
}

// A fall takes the free-fall time of its height, eases in, and ends with the character walking
// again, getting up after a noticeable drop; a drop of 0.2 or less calls back all the same but
// plays no getting-up animation. The height is measured on the board's plane: an enemy's sorting
// depth once made a 0.15 drop count as 0.25. (The eagle drops the enemies it carried this way.)
TEST_F(Taps, AFallTakesTheFreeFallTimeOfItsHeight) {
    struct Case {
        float height;
        bool getsUp;
    };
    for (const Case& c : {Case{4.9f, true}, Case{0.15f, false}}) {
        SCOPED_TRACE(c.height);
        Enemy* e = SpawnFactory::SpawnEnemyInPosition(UI::CellManager::GetCellPosition(3, 9), "Cheems_E1");
        ASSERT_NE(e, nullptr);
        app.Run(2);
        const Engine::Vec2 ground = e->position2D();
        e->animator->Restrained(true);
        e->GetNode().Translate({0, c.height, 0});
        bool landed = false;
        CharacterHelper::FallCharacter(*e, ground, [&] {
            landed = true;
            e->animator->Restrained(false);
        });
        const float expected = std::sqrt(2 * c.height / CharacterHelper::Gravity);
        app.RunFor(expected * 0.9);
        EXPECT_FALSE(landed);
        EXPECT_GT(e->position2D().y, ground.y);
        app.RunFor(expected * 0.1 + 3.0 / 60);  // the tween starts stepping on the next frame
        EXPECT_TRUE(landed);
        EXPECT_NEAR(e->position2D().y, ground.y, 1e-4f);
        EXPECT_EQ(e->animator->animState(), AnimState::Move) << "walking on";
        const Engine::TrackEntry* upper = e->SkeletonNode()->Find<Engine::Skeleton>()->State().Current(2);
        const bool gettingUp = upper && upper->animation && upper->animation->name == "default/get_up";
        EXPECT_EQ(gettingUp, c.getsUp) << "only a noticeable fall ends with getting up";
        e->DestroyCharacter(0);
        app.Step();
    }
    EXPECT_DOUBLE_EQ(std::sqrt(2 * 4.9 / 9.8), 1.0) << "a fall of 4.9 takes one second";
}

// The launch that kills: its arc stays over the board even when the throw would carry it past
// the house end, lands back at its start height, and a throw straight up comes straight down.
TEST_F(Taps, ALaunchLandsInsideTheBoard) {
    struct Case {
        int col;
        float force, angle;
    };
    for (const Case& c : {Case{0, 8, 115}, Case{11, 8, 65}, Case{5, 9.8f, 90}}) {
        SCOPED_TRACE(c.col);
        Ally* a = PlaceStanding(2, c.col);
        Engine::Node* figure = a->SkeletonNode();
        const Engine::Vec3 start = figure->Position();
        const float flight = CharacterHelper::LaunchFlightTime(c.force, c.angle);
        CharacterHelper::LaunchCharacterToFly(*a, c.force, c.angle, false);
        EXPECT_TRUE(a->isDeath()) << "it dies as it leaves";
        EXPECT_FALSE(a->buttonCollider->Enabled());
        EXPECT_FALSE(a->rayCollider->Enabled());
        const float w = UI::CellManager::GetCellWidth(2);
        const float left = UI::CellManager::GetCellPosition(2, 0).x - 0.5f * w;
        const float right = UI::CellManager::GetCellPosition(2, 11).x + 0.5f * w;
        float top = start.y;
        double t = 0;
        Engine::Vec3 last = start;
        while (t < flight + 0.02 && !a->IsInPool()) {
            app.Step();
            t += 1.0 / 60;
            last = figure->Position();
            top = std::max(top, last.y);
            EXPECT_GE(last.x, std::min(left, start.x) - 1e-3f);
            EXPECT_LE(last.x, std::max(right, start.x) + 1e-3f);
        }
        ASSERT_FALSE(a->IsInPool()) << "the flight ends before the fade";
        EXPECT_NEAR(last.y, start.y, 1e-3f) << "it lands at its start height";
        const float vy = std::sin(c.angle * 0.017453292f) * c.force;
        EXPECT_NEAR(top, start.y + vy * vy / (2 * CharacterHelper::Gravity), 0.05f);
        if (c.angle == 90) EXPECT_NEAR(last.x, start.x, 1e-3f) << "straight up and down";
        ASSERT_GE(RunUntil([&] { return a->IsInPool(); }, 600), 0) << "and still goes back to its pool";
    }
}

// A flight or a fall of one life never moves the object in its next life.
TEST_F(Taps, AFallOrLaunchStillRunningWhenTheCharacterReturnsIsStopped) {
    for (bool launch : {true, false}) {
        SCOPED_TRACE(launch ? "launch" : "fall");
        Ally* a = PlaceStanding(2, 4);
        if (launch) {
            CharacterHelper::LaunchCharacterToFly(*a, 20, 115, false);  // a 3.7 s flight
        } else {
            a->GetNode().Translate({0, 4.9f, 0});
            CharacterHelper::FallCharacter(*a, {a->position2D().x, a->position2D().y - 4.9f});
        }
        app.RunFor(0.3);
        Engine::Node* root = &a->GetNode();
        a->ReturnToPool();
        ASSERT_TRUE(a->IsInPool());
        // The same object handed out again for a new ally on another cell.
        Ally* b = Place("Baker_A1", 4, 1);
        ASSERT_EQ(&b->GetNode(), root) << "the pool hands the same object out";
        app.RunFor(1.2);
        EXPECT_LT(std::abs(b->SkeletonNode()->LocalPosition().y), 1e-4f) << "the figure stays on its root";
        EXPECT_LT(root->Position().x, -9) << "still walking out of the house, not dragged to the old cell";
        b->DestroyCharacter(0);
        app.Step();
    }
}
