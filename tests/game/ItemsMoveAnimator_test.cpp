// Items flying to their counters: the gain is credited when the picture lands, never before and
// never twice; flights stand still in a pause; a flight with nowhere to go completes at once; a
// flight cut off by a scene change credits nothing and leaves no routine, tween or listener behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Characters/Common/Enemy.h"
#include "Commons/Tools/LayerFilter.h"
#include "Commons/Tools/PoolManager.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Core/ToolKits/PositionType.h"
#include "Items/ItemsMoveAnimator.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/BattleUiBuilder.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "UI/Counter/ExpCounterPopup.h"
#include "app/TestApp.h"
#include "camera/Camera.h"
#include "core/Core.h"
#include "log/Log.h"
#include "routines/Routine.h"
#include "scenes/Scenes.h"
#include "time/Time.h"
#include "tween/Tween.h"
#include "ui/Canvas.h"
#include "ui/Group.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

using Items::ItemsMoveAnimateType;
using Items::ItemsMoveAnimator;
using Items::ItemsMoveParms;
using Items::TargetType;
using UI::Counter::BreadCounterPopup;
using UI::Counter::ExpCounterPopup;

namespace {

// One frame is 1/60 s of game time. The flight tests count frames from it, so 1.5 s of flight is
// 90 steps.
constexpr double kDt = 1.0 / 60;

// A canvas-local point (1920 x 1080, scale 1, centre origin) as a point of the interface canvas.
Engine::Vec2 UiPoint(Engine::Vec2 local) { return {960 + local.x, 540 + local.y}; }

// The position counts from the canvas centre with y upwards, the same space as a flying picture's
// local position, so a test can subtract the two directly.
Engine::Ui::Rectangle* Target(Engine::Node* canvas, const char* name, Engine::Vec2 at) {
    Engine::Node* n = canvas->CreateChild(name);
    auto* r = n->Add<Engine::Ui::Rectangle>();
    r->SetSize({120, 120});
    r->SetAnchoredPosition(at);
    return r;
}

// Builds a counter on top of a Target rectangle and gives it a separate child for its text. The
// counter and the rectangle that flights aim at therefore share one node, which Build() relies on
// when it looks the icon buttons up.
template <class T>
T* Counter(Engine::Node* canvas, const char* name, Engine::Vec2 at) {
    Engine::Ui::Rectangle* r = Target(canvas, name, at);
    r->GetNode().Add<Engine::Ui::Group>();
    T* counter = r->GetNode().Add<T>();
    Engine::Node* t = r->GetNode().CreateChild("Value");
    t->Add<Engine::Ui::Rectangle>()->Stretch();
    counter->value = t->Add<Engine::Ui::Text>();
    return counter;
}

// The part of a battle scene that flights need: camera, canvas, pools, counters and the animator.
struct Battle {
    Engine::Node* canvas = nullptr;
    Commons::Tools::PoolManager* pools = nullptr;
    ItemsMoveAnimator* animator = nullptr;
    BreadCounterPopup* bread = nullptr;
    ExpCounterPopup* exp = nullptr;

    // Canvas-local, as Target() expects: {-800, 450} is the interface point {160, 990} after
    // UiPoint().
    static constexpr Engine::Vec2 BreadAt{-800, 450};
    static constexpr Engine::Vec2 ExpAt{-500, 450};

    // Wires everything by hand in one go, with no frame in between: the canvas is bound to the
    // camera before anything can fly, and the animator's template and icons are filled in before
    // the caller's first step.
    void Build() {
        Commons::Tools::LayerFilter::RegisterLayers();
        Engine::Camera* camera = Engine::Camera::CreateMain();
        // Size is half the height of the view, so 10.8 world units fill 1080 px, or 100 px per
        // unit. The experience test depends on this scale for its expected start point.
        camera->size = 5.4f;
        canvas = Engine::Node::CreateRoot("TopUICanvas");
        auto* c = canvas->Add<Engine::Ui::Canvas>();
        c->SetReferenceResolution({1920, 1080});
        Core::ToolKits::PositionConvert2D::Bind(camera, c, nullptr);

        pools = Engine::Node::CreateRoot("PoolManager")->Add<Commons::Tools::PoolManager>();
        pools->topUICanvas = canvas;
        Engine::Node* tmpl = canvas->CreateChild("MovementAssetTemplate");
        tmpl->Add<Engine::Ui::Rectangle>();
        // Flying() skips inactive nodes, so the template is not mistaken for a flight although its
        // name also begins with "MovementAsset".
        tmpl->Activate(false);

        animator = canvas->CreateChild("ItemsMoveAnimator")->Add<ItemsMoveAnimator>();
        animator->movementAssetTemplate = tmpl->Add<Engine::Ui::Image>();
        bread = Counter<BreadCounterPopup>(canvas, "BreadCounter", BreadAt);
        exp = Counter<ExpCounterPopup>(canvas, "ExpCounter", ExpAt);
        // The counter's own rectangle is the target here, so bread lands exactly on BreadAt. On
        // the battle interface the target is a separate icon child.
        animator->breadIconButton = bread->GetNode().Find<Engine::Ui::Rectangle>();
        animator->expIconButton = exp->GetNode().Find<Engine::Ui::Rectangle>();
    }

    // The picture currently flying, or null.
    Engine::Node* Flying() const {
        // Looks at direct children of the canvas and returns the first match in child order, so
        // with several flights in the air it can't tell them apart. The rfind call with position 0
        // is a starts-with test.
        for (size_t i = 0; i < canvas->ChildCount(); ++i) {
            Engine::Node* n = canvas->ChildAt(i);
            if (n->IsActive() && n->Name().rfind(ItemsMoveAnimator::ObjectNamePrefix, 0) == 0) return n;
        }
        return nullptr;
    }
};

struct FlightTest : ::testing::Test {
    // Declared before the battle so that the engine exists by the time SetUp() creates nodes in
    // it.
    Engine::TestApp app{{.dt = kDt}};
    Battle battle;
    void SetUp() override {
        battle.Build();
        app.Step();
    }
    // The time scale is set through a static call, so a pause left behind by one test could freeze
    // the flights of the next.
    void TearDown() override { Engine::Time::SetScale(1); }
};

}  // namespace

// Runs every case through the same battle, one flight after another, so later cases also show that
// a picture taken back from the pool starts afresh. Zoomed flights last 1.5 times their duration
// and peak at 1.5 times their scale: 0.8 and 0.5 s give 1.2 and 0.75 s. Straight ones keep both
// values as given.
TEST_F(FlightTest, TheCompletionRunsWhenThePictureLandsAndNotBefore) {
    struct Case {
        const char* name;
        ItemsMoveAnimateType type;
        float scale, duration;
        float arrival;  // seconds after Register
        float peakScale;
    };
    const Case cases[] = {
        {"zoom in and out, 1 s", ItemsMoveAnimateType::ZoomInOut, 1, 1, 1.5f, 1.5f},
        {"zoom with defaults for 0 and 0", ItemsMoveAnimateType::ZoomInOut, 0, 0, 1.5f, 1.5f},
        {"bread size, 0.5 s", ItemsMoveAnimateType::ZoomInOut, 0.8f, 0.5f, 0.75f, 1.2f},
        {"straight away, 1 s", ItemsMoveAnimateType::None, 1, 1, 1.0f, 1.0f},
        {"straight away, 0.5 s", ItemsMoveAnimateType::None, 2, 0.5f, 0.5f, 2.0f},
    };
    const Engine::Vec2 target = Battle::BreadAt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int credits = 0;
        bool returnedFirst = false;
        ItemsMoveParms parms;
        parms.scale = c.scale;
        parms.duration = c.duration;
        parms.animateType = c.type;
        // Captures locals of this loop pass by reference, so the flight has to be over before the
        // pass ends; the waits below see to that.
        parms.onComplete = [&] {
            ++credits;
            returnedFirst = battle.Flying() == nullptr;
        };
        ASSERT_TRUE(battle.animator->Register("icon_bread", TargetType::Bread, UiPoint({300, -200}), parms));
        // The pointer stays usable after landing because the picture is pooled, not destroyed; the
        // check of its parking position below reads it then.
        Engine::Node* item = battle.Flying();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Name(), "MovementAsset_icon_bread");

        float peak = 0;
        // Stops 0.05 s short of the arrival: (1.5 - 0.05) x 60 = 87 frames. Rounding matters,
        // since the float quotient can fall just under 87 and a plain cast would drop a frame.
        const int before = int(std::lround((c.arrival - 0.05f) / kDt));
        for (int i = 0; i < before; ++i) {
            // Stepped by hand because the largest scale occurs in mid-flight and would be missed
            // by looking at the end alone.
            app.Step();
            peak = std::max(peak, item->LocalScale().x);
        }
        EXPECT_EQ(credits, 0) << "credited before the picture arrived";
        EXPECT_GT((item->LocalPosition().xy() - target).Length(), 1.0f);
        EXPECT_NEAR(peak, c.peakScale, 0.02f);
        // Crosses the arrival, from 0.05 s before it to 0.05 s after. The further second below
        // would expose a second credit.
        app.RunFor(0.1);
        EXPECT_EQ(credits, 1);
        EXPECT_TRUE(returnedFirst) << "the picture goes back to its pool before the gain is credited";
        EXPECT_NEAR(item->Position().x, Commons::Tools::PoolManager::DefaultSpawnPosition.x, 1e-3f);
        app.RunFor(1);
        EXPECT_EQ(credits, 1);
    }
    // Every flight gave its picture back; the next one reuses it.
    EXPECT_EQ(battle.pools->PooledCount(ItemsMoveAnimator::PoolKey), 1u);
}

TEST_F(FlightTest, BreadAndExperienceReachTheirCountersOnArrivalAndStandStillInAPause) {
    // The count is static and may already hold a value, so the checks compare against this start.
    const int bread0 = BreadCounterPopup::Count();
    battle.bread->SpawnBreadAndMove(UiPoint({200, -100}), 25, Core::ToolKits::PositionType::UIPosition);
    ASSERT_NE(battle.Flying(), nullptr);
    app.RunFor(0.7);
    Engine::Time::SetScale(0);
    // Five seconds of frames would be enough for three whole flights, yet at scale 0 none of it
    // counts. Flight time is 0.7 s before the pause, 1.3 s after the next 0.6 s and 1.7 s at the
    // end, which passes the 1.5 s landing.
    app.RunFor(5);
    EXPECT_EQ(BreadCounterPopup::Count(), bread0);
    Engine::Time::SetScale(1);
    app.RunFor(0.6);
    EXPECT_EQ(BreadCounterPopup::Count(), bread0) << "1.5 s of game time have not passed";
    app.RunFor(0.4);
    EXPECT_EQ(BreadCounterPopup::Count(), bread0 + 25);

    // A defeated enemy's experience flies from where it fell.
    struct Fallen : Characters::Common::Enemy {
        BF_COMPONENT(Fallen)
    public:
        // The drop is raised by hand below, so this name and the empty path merely make the class
        // complete.
        std::string GetDeathAnimationName() override { return "default/death"; }
        void GenerateMovePath(Characters::Controller::MovePath&) override {}
    };
    Engine::Node* body = Engine::Node::CreateRoot("Fallen");
    body->SetPosition({3, -1, 0});
    auto* enemy = body->Add<Fallen>();
    const int exp0 = ExpCounterPopup::Count();
    // The event alone has to start the flight: the test makes no call to the animator or the
    // counter. The bread has landed by now, so Flying() can find just the experience picture.
    Characters::Common::Enemy::OnExpDropped.Raise(enemy, 12);
    Engine::Node* item = battle.Flying();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Name(), "MovementAsset_icon_exp");
    // It starts at the enemy's place on screen: 100 px per world unit from the centre.
    EXPECT_NEAR(item->Position().x, 960 + 300, 2);
    EXPECT_NEAR(item->Position().y, 540 - 100, 2);
    app.RunFor(1.4);
    EXPECT_EQ(ExpCounterPopup::Count(), exp0);
    app.RunFor(0.2);
    EXPECT_EQ(ExpCounterPopup::Count(), exp0 + 12);
}

TEST_F(FlightTest, AFlightWithNowhereToGoCompletesAtOnceAndIsLogged) {
    // No inventory exists yet: an item for it arrives at once, with a warning naming the target.
    Engine::LogCapture log;
    int credits = 0;
    ItemsMoveParms parms;
    parms.onComplete = [&] { ++credits; };
    // False means that no flight began, yet onComplete has already run inside the call: no frame
    // passes before the check. A caller must not credit the gain again on false.
    EXPECT_FALSE(battle.animator->Register("icon_coin", TargetType::Inventory, UiPoint({0, 0}), parms));
    EXPECT_EQ(credits, 1);
    EXPECT_TRUE(log.Contains("Inventory"));
    EXPECT_EQ(battle.Flying(), nullptr) << "the picture went back to its pool";

    // An item handed on after its flight (doNotRecycle) is left to its owner.
    Engine::Node* piece = battle.canvas->CreateChild("Equipment");
    piece->Add<Engine::Ui::Rectangle>();
    parms.doNotRecycle = true;
    // This overload moves an existing rectangle instead of a pooled picture. The same parms are
    // reused, so the shared callback brings the credits to 2.
    EXPECT_FALSE(battle.animator->Register(*piece->Find<Engine::Ui::Rectangle>(), TargetType::Inventory,
                                           UiPoint({0, 0}), parms));
    EXPECT_EQ(credits, 2);
    EXPECT_TRUE(piece->IsActive());
    EXPECT_FALSE(piece->IsDestroyed());

    EXPECT_THROW(battle.animator->GetPosition(static_cast<TargetType>(7)), std::out_of_range);
}

// ---- a scene change in mid-flight ---------------------------------------------------------------

namespace {
// At namespace scope because the scene builder captures nothing and runs again on each load. Its
// pointers are stale once another scene is loaded, until the next "FlightScene" load refills them.
Battle g_scene;
int g_credits = 0;
}  // namespace

TEST(FlightSceneChange, AFlightCutOffByASceneChangeCreditsNothingAndLeavesNothing) {
    Engine::TestApp app{{.dt = kDt}};
    Engine::Scenes::Register("FlightScene", [] { g_scene = Battle{}; g_scene.Build(); });
    Engine::Scenes::Register("EmptyScene", [] { Engine::Camera::CreateMain(); });
    ASSERT_TRUE(Engine::Scenes::LoadNow("FlightScene"));
    app.Step();
    app.Step();
    // Baselines are taken in the idle scene, after its first frames, so that the rise checked
    // below comes from the flights.
    const int routines0 = Engine::RunningRoutineCount();
    const int tweens0 = Engine::Tweens::LiveCount();
    const int bread0 = BreadCounterPopup::Count();

    g_credits = 0;
    auto fly = [] {
        ItemsMoveParms parms;
        parms.onComplete = [] { ++g_credits; };
        g_scene.animator->Register("icon_bread", TargetType::Bread, UiPoint({100, 0}), parms);
    };
    fly();
    app.RunFor(0.8);  // the first one glides
    fly();            // the second one still pops up
    g_scene.bread->SpawnBreadAndMove(UiPoint({0, 0}), 25, Core::ToolKits::PositionType::UIPosition);
    // At the cut the first flight is 1.0 s old and the other two 0.2 s, so the scene change hits
    // flights in different phases and none has landed.
    app.RunFor(0.2);
    EXPECT_GT(Engine::RunningRoutineCount(), routines0);
    EXPECT_GT(Engine::Tweens::LiveCount(), tweens0);

    // Starts before the load, so errors raised while the old scene is torn down are caught too.
    Engine::LogCapture log;
    ASSERT_TRUE(Engine::Scenes::LoadNow("EmptyScene"));
    // Twice the 1.5 s of a full flight: anything that survived the change would have landed and
    // credited by now.
    app.RunFor(3);
    EXPECT_EQ(g_credits, 0);
    EXPECT_EQ(BreadCounterPopup::Count(), bread0);
    EXPECT_EQ(Engine::RunningRoutineCount(), 0);
    EXPECT_EQ(Engine::Tweens::LiveCount(), 0);
    EXPECT_EQ(ItemsMoveAnimator::Instance(), nullptr);
    EXPECT_EQ(Characters::Common::Enemy::OnExpDropped.Count(), 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0) << "a listener outlived its scene";

    // The next battle's animator takes the bread flights over.
    ASSERT_TRUE(Engine::Scenes::LoadNow("FlightScene"));
    app.Step();
    EXPECT_NE(ItemsMoveAnimator::Instance(), nullptr);
    const int bread1 = BreadCounterPopup::Count();
    g_scene.bread->SpawnBreadAndMove(UiPoint({0, 0}), 25, Core::ToolKits::PositionType::UIPosition);
    app.RunFor(1.6);
    EXPECT_EQ(BreadCounterPopup::Count(), bread1 + 25) << "the new scene's animator flies the bread";
}

// ---- on the battle's own interface ---------------------------------------------------------------

TEST(FlightOnTheBattleInterface, BreadFliesToTheCounterIconOfTheBattleInterface) {
    Engine::TestApp app{{.dt = kDt}};
    Commons::Tools::LayerFilter::RegisterLayers();
    auto* game = Engine::Node::CreateRoot("GameManager")->Add<Manager::GameManager>();
    Engine::Camera* camera = Engine::Camera::CreateMain();
    camera->size = 5.5f;
    game->mainCamera = camera;
    auto* pools = Engine::Node::CreateRoot("PoolManager")->Add<Commons::Tools::PoolManager>();
    auto ui = Manager::Scenes::BattleUiBuilder::Build(*game, *pools);
    Engine::Ui::Rectangle* breadIcon = ui.bread->GetNode().Child("Icon")->Find<Engine::Ui::Rectangle>();
    Engine::Ui::Rectangle* expIcon = ui.exp->GetNode().Child("Icon")->Find<Engine::Ui::Rectangle>();
    ItemsMoveAnimator* animator = ItemsMoveAnimator::Create(breadIcon, expIcon);
    app.Step();
    ASSERT_EQ(ItemsMoveAnimator::Instance(), animator);

    const int bread0 = BreadCounterPopup::Count();
    ui.bread->SpawnBreadAndMove({960, 540}, 25, Core::ToolKits::PositionType::UIPosition);
    Engine::Node* item = nullptr;
    const Engine::Node* top = &ui.topUICanvas->GetNode();
    for (size_t i = 0; i < top->ChildCount(); ++i)
        if (top->ChildAt(i)->IsActive() && top->ChildAt(i)->Name() == "MovementAsset_icon_bread") item = top->ChildAt(i);
    ASSERT_NE(item, nullptr) << "the picture flies on the top canvas";
    // Leaves 0.05 s of the 1.5 s flight, when the picture is still uncredited but so close that 3
    // px of tolerance cover the rest of the way.
    app.RunFor(1.45);
    EXPECT_EQ(BreadCounterPopup::Count(), bread0);
    // Just before landing it is over the middle of the counter's icon on the screen (the icon
    // pivots on its left edge).
    const Engine::Vec3 iconCentre = breadIcon->GetNode().LocalToWorld({breadIcon->LocalRect().Center(), 0});
    // Makes sure that the centre and the pivot lie clearly apart; otherwise the next two checks
    // would also pass for a flight aimed at the pivot.
    EXPECT_GT(iconCentre.x - breadIcon->GetNode().Position().x, 10);
    EXPECT_NEAR(item->Position().x, iconCentre.x, 3);
    EXPECT_NEAR(item->Position().y, iconCentre.y, 3);
    app.RunFor(0.1);
    EXPECT_EQ(BreadCounterPopup::Count(), bread0 + 25);
}
