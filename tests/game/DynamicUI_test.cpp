#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "Core/ToolKits/Extensions.h"
#include "Core/UI/DynamicUI.h"
#include "app/TestApp.h"
#include "time/Time.h"
#include "ui/Canvas.h"
#include "ui/Group.h"
#include "ui/Rectangle.h"

using Core::UI::DynamicUI;
using Core::UI::DynamicUIType;

namespace {

// One panel on a canvas, parked hidden, with counters on its four events.
struct Panel {
    DynamicUI* ui = nullptr;
    Engine::Ui::Rectangle* rect = nullptr;
    Engine::Ui::Group* group = nullptr;
    int showStart = 0, showComplete = 0, hideStart = 0, hideComplete = 0;
    float alphaAtShowStart = -1;

    explicit Panel(DynamicUIType show, DynamicUIType hide, Engine::Vec2 hidden = {0, -600},
                   Engine::Vec2 display = {0, 0}) {
        Engine::Node* canvas = Engine::Node::CreateRoot("Canvas");
        canvas->Add<Engine::Ui::Canvas>();
        Engine::Node* n = canvas->CreateChild("Popup");
        rect = n->Add<Engine::Ui::Rectangle>();
        rect->SetSize({400, 300});
        group = n->Add<Engine::Ui::Group>();
        ui = n->Add<DynamicUI>();
        ui->displayMode = show;
        ui->hideMode = hide;
        ui->posHidden = hidden;
        ui->posDisplay = display;
        ui->ParkHidden();
        Core::ToolKits::Extensions::SetCanvasActive(group, false);
        ui->OnShowStart.Add([this] { ++showStart; alphaAtShowStart = group->Alpha(); });
        ui->OnShowComplete.Add([this] { ++showComplete; });
        ui->OnHideStart.Add([this] { ++hideStart; });
        ui->OnHideComplete.Add([this] { ++hideComplete; });
    }
    Engine::Vec2 Pos() const { return rect->AnchoredPosition(); }
};

}  // namespace

// The animations run on unscaled time: with the game paused (scale 0) a popup still opens in its
// configured time, with its easing, and its completion fires once.
TEST(DynamicUI, FlyInRunsOnUnscaledTimeWithItsEasingAndCompletesOnce) {
    Engine::TestApp app;
    Panel p(DynamicUIType::Fly, DynamicUIType::Fly);
    app.Step();
    Engine::Time::SetScale(0);
    app.Step();
    EXPECT_EQ(p.Pos().y, -600);

    p.ui->PopupShow(0);  // 0 means the configured 0.3 s
    EXPECT_EQ(p.showStart, 1);
    EXPECT_EQ(p.alphaAtShowStart, 0) << "the start is announced before the one-frame wait";
    EXPECT_EQ(p.group->Alpha(), 0);

    // Half-way the out-back curve has already passed most of the way.
    app.RunFor(0.15);
    const float halfway = (p.Pos().y + 600) / 600;
    EXPECT_NEAR(halfway, Engine::Evaluate(Engine::Ease::OutBack, 0.5f), 0.08f);
    EXPECT_EQ(p.group->Alpha(), 1);
    EXPECT_TRUE(p.group->Interactive());
    EXPECT_EQ(p.showComplete, 0);

    app.RunFor(0.2);
    EXPECT_EQ(p.showComplete, 1);
    EXPECT_NEAR(p.Pos().y, 0, 1e-3f);
    app.RunFor(0.5);
    EXPECT_EQ(p.showComplete, 1);
}

// Each mode takes its own duration: the caller's when positive, the configured one otherwise.
TEST(DynamicUI, ShowAndHideTakeTheCallersOrTheConfiguredDuration) {
    struct Case {
        DynamicUIType mode;
        float configured, given, expected;
    };
    const Case cases[] = {
        {DynamicUIType::Fly, 0.3f, 0, 0.3f},   {DynamicUIType::Fly, 0.3f, -1, 0.3f},
        {DynamicUIType::Fly, 0.3f, 0.8f, 0.8f}, {DynamicUIType::Fade, 0.5f, 0, 0.5f},
        {DynamicUIType::Fade, 0.5f, 0.2f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " given " << c.given);
        Engine::TestApp app;
        Panel p(c.mode, c.mode);
        p.ui->displayDuration = p.ui->hideDuration = c.configured;
        Engine::Time::SetScale(0);
        app.Step();
        p.ui->PopupShow(c.given);
        // One frame of waiting, then the tween: done within two frames of the expected time.
        app.RunFor(c.expected - 2.0 / 60);
        EXPECT_EQ(p.showComplete, 0);
        app.RunFor(4.0 / 60);
        EXPECT_EQ(p.showComplete, 1);

        p.ui->PopupHide(c.given);
        app.RunFor(c.expected - 2.0 / 60);
        EXPECT_EQ(p.hideComplete, 0);
        EXPECT_TRUE(p.ui->isShowing()) << "the panel stays visible while it hides";
        app.RunFor(4.0 / 60);
        EXPECT_EQ(p.hideComplete, 1);
        EXPECT_FALSE(p.ui->isShowing());
        EXPECT_FALSE(p.group->Interactive());
        EXPECT_FALSE(p.group->BlocksPointer());
    }
}

TEST(DynamicUI, GuardsAndEndPositions) {
    Engine::TestApp app;
    {
        // Hiding a hidden panel does nothing; showing a shown one raises nothing again.
        Panel p(DynamicUIType::Fly, DynamicUIType::Fly);
        app.Step();
        p.ui->PopupHide(0);
        app.RunFor(0.5);
        EXPECT_EQ(p.hideStart, 0);
        EXPECT_EQ(p.hideComplete, 0);
        p.ui->PopupShow(0);
        app.RunFor(0.5);
        p.ui->PopupShow(0);
        app.RunFor(0.5);
        EXPECT_EQ(p.showStart, 1);
        EXPECT_EQ(p.showComplete, 1);
    }
    {
        // A fade hide leaves the rectangle where it was.
        Panel p(DynamicUIType::Fly, DynamicUIType::Fade, {0, -600}, {120, 40});
        p.ui->PopupShow(0);
        app.RunFor(0.5);
        p.ui->PopupHide(0);
        app.RunFor(0.5);
        EXPECT_EQ(p.hideComplete, 1);
        EXPECT_NEAR(p.Pos().x, 120, 1e-3f);
        EXPECT_NEAR(p.Pos().y, 40, 1e-3f);
        EXPECT_EQ(p.group->Alpha(), 0);
    }
    {
        // A fly hide to (0, 0) ends there by its tween.
        Panel p(DynamicUIType::Fly, DynamicUIType::Fly, {0, 0}, {300, 0});
        p.ui->PopupShow(0);
        app.RunFor(0.5);
        EXPECT_NEAR(p.Pos().x, 300, 1e-3f);
        p.ui->PopupHide(0);
        app.RunFor(0.5);
        EXPECT_NEAR(p.Pos().x, 0, 1e-3f);
    }
    {
        // A fade panel is not moved at creation.
        Engine::Node* n = Engine::Node::CreateRoot("Loose");
        auto* r = n->Add<Engine::Ui::Rectangle>();
        n->Add<Engine::Ui::Group>();
        DynamicUI* ui = n->Add<DynamicUI>();
        ui->displayMode = DynamicUIType::Fade;
        ui->posHidden = {0, -999};
        r->SetAnchoredPosition({50, 60});
        ui->ParkHidden();
        EXPECT_EQ(r->AnchoredPosition().y, 60);
    }
    {
        Panel p(static_cast<DynamicUIType>(7), static_cast<DynamicUIType>(9));
        EXPECT_THROW(p.ui->PopupShow(0), std::out_of_range);
    }
}

// A show issued while the panel flies out used to be dropped (the panel still looked shown): now
// it stops the hide and brings the panel back, and the hide never completes.
TEST(DynamicUI, ShowDuringHideStopsTheHideAndShowsThePanel) {
    for (DynamicUIType mode : {DynamicUIType::Fly, DynamicUIType::Fade}) {
        SCOPED_TRACE(int(mode));
        Engine::TestApp app;
        Panel p(mode, mode);
        p.ui->PopupShow(0);
        app.RunFor(0.5);
        p.ui->PopupHide(0);
        app.RunFor(0.1);
        ASSERT_TRUE(p.ui->IsHiding());
        p.ui->PopupShow(0);
        EXPECT_EQ(p.showStart, 2);
        app.RunFor(0.6);
        EXPECT_EQ(p.hideComplete, 0);
        EXPECT_EQ(p.showComplete, 2);
        EXPECT_FALSE(p.ui->IsHiding());
        EXPECT_EQ(p.group->Alpha(), 1);
        EXPECT_TRUE(p.group->Interactive());
        EXPECT_NEAR(p.Pos().y, 0, 1e-3f);
    }
}
