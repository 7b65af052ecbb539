// The monkey's own checks on tiny scenes: an error logged stops the run at its frame, a popup that
// will not close fails it while one that closes passes; and the battle's invariants on a real
// board (one living ally per cell).
#include <gtest/gtest.h>

#include <string>

#include "CharacterFixture.h"
#include "Core/ToolKits/Extensions.h"
#include "Core/UI/DynamicUI.h"
#include "Manager/BattleInvariants.h"
#include "Manager/MonkeyRunner.h"
#include "UI/CellManager.h"
#include "UI/Components/EscapeKey.h"
#include "engine/ui_fixture.h"
#include "ui/Button.h"
#include "ui/Group.h"

using Manager::MonkeyRunner;

namespace {

// A popup that ignores every request to hide: what the monkey's close check exists to catch.
class StubbornPopup : public Core::UI::DynamicUI {
    BF_COMPONENT(StubbornPopup)
public:
    // The request is dropped, so no hide ever starts. Showing still works as in the base class,
    // which lets the monkey see the popup open first.
    void PopupHide(float) override {}
};

// Builds a hidden popup of type T on its own canvas. Closing by Esc needs both closesOnEscape on
// the popup and an EscapeKey component in the scene, so the helper supplies the two together.
template <class T>
T* MakePopup() {
    Engine::Ui::Canvas* canvas = UiTest::MakeCanvas("PopupCanvas", 10);
    Engine::Ui::Image* panel = UiTest::MakeImage(&canvas->GetNode(), "Popup", {0, 0}, {600, 400});
    panel->GetNode().Add<Engine::Ui::Group>();
    T* popup = panel->GetNode().Add<T>();
    popup->displayMode = Core::UI::DynamicUIType::Fade;
    popup->hideMode = Core::UI::DynamicUIType::Fade;
    popup->closesOnEscape = true;
    // Starting hidden makes the later PopupShow a real opening, which the monkey can count.
    Core::ToolKits::Extensions::SetCanvasActive(panel->GetNode().Find<Engine::Ui::Group>(), false);
    Engine::Node::CreateRoot("Keys")->Add<UI::Components::EscapeKey>();
    return popup;
}

// Steps until a failure is recorded or the frames run out. A returned frame is therefore no proof
// of failure, and callers must check Result().failure themselves.
int RunUntilFailure(Engine::TestApp& app, int frames) {
    for (int i = 0; i < frames && MonkeyRunner::Result().failure.empty(); ++i) app.Step();
    return MonkeyRunner::Result().frame;
}

}  // namespace

TEST(Monkey, AnErrorLoggedByWhatItTappedStopsTheRunAtThatFrame) {
    Engine::TestApp app;
    Engine::Ui::Canvas* canvas = UiTest::MakeCanvas();
    // The button covers most of the screen, so the monkey's taps find it soon.
    Engine::Ui::Image* image = UiTest::MakeImage(&canvas->GetNode(), "Trap", {0, 0}, {1800, 1000});
    int clicks = 0;
    // The error is logged on exactly the third click. Had the run gone on tapping, the count could
    // pass 3, so the later check for exactly 3 also shows that the monkey stopped.
    image->GetNode().Add<Engine::Ui::Button>()->OnClick.Add([&clicks] {
        if (++clicks == 3) Engine::Log::Error("陷阱按钮被按了三次");
    });
    // A fixed seed makes the taps repeat from run to run.
    MonkeyRunner::Install({.seed = 4});
    const int frame = RunUntilFailure(app, 6000);
    ASSERT_EQ(clicks, 3) << "the monkey never clicked the button three times";
    EXPECT_NE(MonkeyRunner::Result().failure.find("陷阱按钮被按了三次"), std::string::npos)
        << MonkeyRunner::Result().failure;
    EXPECT_GT(frame, 3);
    // Conclude() reports the recorded failure as 1.
    EXPECT_EQ(MonkeyRunner::Conclude(), 1);
}

TEST(Monkey, APopupItOpenedMustCloseOnEscOrItsButton) {
    struct Case {
        const char* name;
        bool stubborn;
    };
    for (const Case& c : {Case{"closes", false}, Case{"stubborn", true}}) {
        SCOPED_TRACE(c.name);
        Engine::TestApp app;
        Core::UI::DynamicUI* popup =
            c.stubborn ? MakePopup<StubbornPopup>() : MakePopup<Core::UI::DynamicUI>();
        app.Step();
        // A close chance of 1 leaves no luck in whether the monkey tries to close what it sees. It
        // is installed before PopupShow so that the opening falls within its run.
        MonkeyRunner::Install({.seed = 11, .closeChance = 1});
        popup->PopupShow(0);
        // The stubborn popup ends this early with its failure, while the one that closes uses up
        // all 400 frames.
        RunUntilFailure(app, 400);
        const auto& result = MonkeyRunner::Result();
        EXPECT_GE(result.popupsOpened, 1);
        if (c.stubborn) {
            EXPECT_NE(result.failure.find("popup StubbornPopup did not start to close"), std::string::npos)
                << result.failure;
        } else {
            EXPECT_TRUE(result.failure.empty()) << result.failure;
            EXPECT_EQ(result.popupsClosed, 1);
            EXPECT_FALSE(popup->isShowing());
        }
        // Ends this run before the next case installs its own. The return value is ignored because
        // the stubborn case is meant to fail.
        MonkeyRunner::Conclude();
    }
}

// Installs a static classifier on top of the battle field. TearDown removes it before the field is
// taken down, the reverse of the order in SetUp.
struct Invariants : CharacterTest::Field {
    void SetUp() override {
        Field::SetUp();
        using Commons::Tools::PoolManager;
        PoolManager::SetUnitClassifier([](Engine::Component& c) {
            // A component that is not a character casts to null, and TypeOf receives that null.
            // Whatever is not an ally counts as None, enemies included.
            const auto* character = dynamic_cast<const Characters::Common::Character*>(&c);
            return Characters::Common::Character::TypeOf(character) == Characters::Common::CharacterType::Ally
                       ? PoolManager::UnitSide::Ally
                       : PoolManager::UnitSide::None;
        });
    }
    void TearDown() override {
        Commons::Tools::PoolManager::SetUnitClassifier(nullptr);
        Field::TearDown();
    }
};

TEST_F(Invariants, OneLivingAllyPerCell) {
    UI::Cell* cell = UI::CellManager::GetCell(2, 3);
    ASSERT_NE(cell, nullptr);
    auto* first = SpawnAlly({-5, 0}, cell);
    // An ally on the neighbouring cell shows that several living allies are fine as long as their
    // cells differ. Check() returns an empty text when nothing is broken.
    SpawnAlly({-5, 1}, UI::CellManager::GetCell(2, 4));
    app.Step();
    EXPECT_EQ(Manager::BattleInvariants::Check(), "");

    // The same cell is passed again while its first ally still lives, so the message must name
    // cell 2 3.
    auto* second = SpawnAlly({-5, 0}, cell);
    app.Step();
    const std::string broken = Manager::BattleInvariants::Check();
    EXPECT_NE(broken.find("格子 2 3"), std::string::npos) << broken;

    // A fallen ally on the cell is not a second one.
    first->HandleDeath(true, true);
    app.Step();
    EXPECT_TRUE(first->isDeath());
    EXPECT_FALSE(second->isDeath());
    EXPECT_EQ(Manager::BattleInvariants::Check(), "");
}
