// Interface costs on a battle-sized screen: four canvases with about 400 elements (a 16-card hand
// in a scrolling list, a 40-slot inventory grid, counters and popups), hit-tested every frame for
// the mouse, laid out and submitted for drawing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/TestApp.h"
#include "render/DrawList.h"
#include "render/Renderer.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/ClipRect.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/Pointer.h"
#include "ui/Rectangle.h"
#include "ui/ScrollArea.h"
#include "ui/Text.h"
#include "ui/Ui.h"

using namespace Engine;
using namespace Engine::Ui;

namespace {

Rectangle* Box(Node* parent, const std::string& name, Vec2 pos, Vec2 size) {
    Node* n = parent->CreateChild(name);
    Rectangle* r = n->Add<Rectangle>();
    r->SetSize(size);
    r->SetAnchoredPosition(pos);
    return r;
}

// Returns the hand's list so a benchmark can disturb it.
Rectangle* BuildBattleInterface() {
    Rectangle* hand = nullptr;
    for (int c = 0; c < 4; ++c) {
        Node* root = Node::CreateRoot("Canvas" + std::to_string(c));
        Canvas* canvas = root->Add<Canvas>();
        canvas->SetSortOrder(c * 10);
        if (c == 0) {
            // The hand: a clipped, scrolling horizontal list of cards, each an image, a mask, a
            // price text and a button.
            Rectangle* view = Box(root, "Hand", {0, -420}, {1600, 220});
            view->GetNode().Add<Image>();
            view->GetNode().Add<ClipRect>();
            view->GetNode().Add<ScrollArea>()->SetAxes(true, false);
            hand = Box(&view->GetNode(), "Content", {0, 0}, {10, 200});
            auto* list = hand->GetNode().Add<ListLayout>();
            list->SetAxis(ListAxis::Horizontal);
            list->SetSpacing(8);
            hand->GetNode().Add<ContentFit>()->SetFit(true, false);
            for (int i = 0; i < 16; ++i) {
                Rectangle* card = Box(&hand->GetNode(), "Card", {}, {140, 190});
                card->GetNode().Add<Image>();
                card->GetNode().Add<Button>();
                Box(&card->GetNode(), "Picture", {0, 10}, {120, 120})->GetNode().Add<Image>();
                Image* mask = Box(&card->GetNode(), "Mask", {0, 0}, {140, 190})->GetNode().Add<Image>();
                mask->SetType(ImageType::Radial360);
                mask->SetFillAmount(0.4f);
                Box(&card->GetNode(), "Price", {0, -70}, {100, 40})->GetNode().Add<Text>()->SetText("100");
            }
        } else if (c == 1) {
            // The inventory: a 5-column grid of 40 slots with an icon each.
            Rectangle* panel = Box(root, "Inventory", {500, 100}, {600, 700});
            panel->GetNode().Add<Image>();
            auto* grid = panel->GetNode().Add<GridLayout>();
            grid->SetCellSize({100, 100});
            grid->SetSpacing({10, 10});
            for (int i = 0; i < 40; ++i) {
                Rectangle* slot = Box(&panel->GetNode(), "Slot", {}, {100, 100});
                slot->GetNode().Add<Image>();
                Box(&slot->GetNode(), "Icon", {0, 0}, {80, 80})->GetNode().Add<Image>();
            }
        } else {
            // Counters and popups: nested panels with labels.
            for (int p = 0; p < 20; ++p) {
                Rectangle* panel = Box(root, "Panel", {-800.0f + 80 * p, 400.0f - 20 * c}, {200, 120});
                panel->GetNode().Add<Image>();
                Box(&panel->GetNode(), "Label", {0, 0}, {180, 40})->GetNode().Add<Text>()->SetText("12,345");
                Box(&panel->GetNode(), "Icon", {-70, 0}, {40, 40})->GetNode().Add<Image>();
            }
        }
    }
    RebuildAll();
    return hand;
}

}  // namespace

// The mouse is hit-tested every frame: over a hand card (deep in the first canvas) and over empty
// board (every canvas walked, nothing hit).
static void BM_HitAllOverCard(benchmark::State& state) {
    TestApp app;
    BuildBattleInterface();
    std::vector<Hit> hits;
    const Vec2 p{960 - 700, 540 - 420};
    for (auto _ : state) {
        Pointer::HitAll(p, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = double(hits.size());
}
BENCHMARK(BM_HitAllOverCard);

static void BM_HitAllOverBoard(benchmark::State& state) {
    TestApp app;
    BuildBattleInterface();
    std::vector<Hit> hits;
    const Vec2 p{100, 500};
    for (auto _ : state) {
        Pointer::HitAll(p, hits);
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_HitAllOverBoard);

// The layout phase after one card in the hand changed size (a card lifted out of the list).
static void BM_LayoutAfterHandChange(benchmark::State& state) {
    TestApp app;
    Rectangle* hand = BuildBattleInterface();
    Rectangle* card = hand->GetNode().ChildAt(3)->Find<Rectangle>();
    float w = 140;
    for (auto _ : state) {
        w = w == 140 ? 0 : 140;
        card->SetWidth(w);
        Ui::Detail::LayoutPhase();
    }
}
BENCHMARK(BM_LayoutAfterHandChange);

// Submitting every canvas to a draw list, as the render phase does.
static void BM_SubmitOverlays(benchmark::State& state) {
    TestApp app;
    BuildBattleInterface();
    for (auto _ : state) {
        Render::RenderFrame();
        benchmark::DoNotOptimize(&Render::LastFrame());
    }
    state.counters["items"] = double(Render::LastFrame().Pass(RenderPass::OverlayUpper).list.Items().size() +
                                     Render::LastFrame().Pass(RenderPass::OverlayLower).list.Items().size());
    state.counters["drawCalls"] = double(Render::LastFrame().drawCalls);
}
BENCHMARK(BM_SubmitOverlays);
