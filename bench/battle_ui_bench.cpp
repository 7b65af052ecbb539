// The battle's interface frame: the real counters, a hand of 16 cards and the open deck, built by
// the battle interface builder, stepped headless (input, layout, routines, tweens, submission).
// Reported per frame: CPU time, and as counters the draw calls of the interface passes and of the
// whole frame. The second benchmark adds the board and scenery around it (the card showcase).
// A card draws in one batch with the cards next to it when all its pictures share an atlas page;
// a card whose character has no portrait yet shows its name as text, which splits its batch.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Commons/Tools/LayerFilter.h"
#include "Commons/Tools/PoolManager.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/BattleUiBuilder.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "Showcase/CardShowcase.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "UI/Counter/ExpCounterPopup.h"
#include "UI/Popups/CardDeckPopup.h"
#include "UI/Popups/CardHandPopup.h"
#include "app/TestApp.h"
#include "camera/Camera.h"
#include "render/Renderer.h"
#include "scenes/Scenes.h"

namespace {

void BuildInterfaceOnly() {
    Commons::Tools::LayerFilter::RegisterLayers();
    auto* game = Engine::Node::CreateRoot("GameManager")->Add<Manager::GameManager>();
    Engine::Camera* camera = Engine::Camera::CreateMain();
    camera->GetNode().SetPosition({-6.21f, 0, -10});
    camera->size = 5.5f;
    game->mainCamera = camera;
    auto* pools = Engine::Node::CreateRoot("PoolManager")->Add<Commons::Tools::PoolManager>();
    Manager::Scenes::BattleUiBuilder::BattleUi ui = Manager::Scenes::BattleUiBuilder::Build(*game, *pools);
    ui.bread->defaultBreadCount = 250;
}

// Popups shown, 16 cards in the hand (deck cards copied round-robin), the deck left open.
void Prepare(Engine::TestApp& app) {
    app.RunFor(0.5);
    for (Core::UI::DynamicUI* popup :
         std::initializer_list<Core::UI::DynamicUI*>{UI::Counter::BreadCounterPopup::Instance(), UI::Counter::ExpCounterPopup::Instance(),
                                                    UI::Popups::CardDeckPopup::Instance(), UI::Popups::CardHandPopup::Instance()})
        if (popup) popup->PopupShow(0);
    app.RunFor(0.5);
    auto* deck = UI::Popups::CardDeckPopup::Instance();
    auto* hand = UI::Popups::CardHandPopup::Instance();
    const std::vector<Items::Cards::Card*> cards = deck->GetAllCard();
    for (int i = 0; hand->HandCount() < 16 && !cards.empty(); ++i) hand->AddCard(cards[static_cast<size_t>(i) % cards.size()]);
    app.RunFor(1.0);
}

void Report(benchmark::State& state) {
    const Engine::FrameRecord& frame = Engine::Render::LastFrame();
    const auto overlay = frame.Pass(Engine::RenderPass::OverlayLower).batches.size() +
                         frame.Pass(Engine::RenderPass::OverlayUpper).batches.size();
    state.counters["ui_draw_calls"] = static_cast<double>(overlay);
    state.counters["frame_draw_calls"] = static_cast<double>(frame.drawCalls);
    state.counters["hand_cards"] = UI::Popups::CardHandPopup::Instance()->HandCount();
}

void BM_BattleInterfaceFrame(benchmark::State& state) {
    Engine::TestApp app;
    Engine::Scenes::Register("Bench.BattleInterface", &BuildInterfaceOnly);
    Engine::Scenes::LoadNow("Bench.BattleInterface");
    Prepare(app);
    for (auto _ : state) app.Step();
    Report(state);
}
BENCHMARK(BM_BattleInterfaceFrame)->Unit(benchmark::kMicrosecond);

void BM_BattleInterfaceOnTheBoard(benchmark::State& state) {
    Engine::TestApp app;
    Showcase::CardShowcase::Register();
    Engine::Scenes::LoadNow(Showcase::CardShowcase::kSceneName);
    Prepare(app);
    for (auto _ : state) app.Step();
    Report(state);
}
BENCHMARK(BM_BattleInterfaceOnTheBoard)->Unit(benchmark::kMicrosecond);

// The battle scene itself after its opening (camera pan done, popups and buttons in), with 16
// cards in the hand and the deck open: the frame a player sees while choosing cards.
void BM_BattleSceneOpeningFrame(benchmark::State& state) {
    Engine::TestApp app;
    Engine::Scenes::Register("GameScene", &Manager::Scenes::GameSceneBuilder::Build);
    Engine::Scenes::LoadNow("GameScene");
    app.RunFor(3.5);
    auto* deck = UI::Popups::CardDeckPopup::Instance();
    auto* hand = UI::Popups::CardHandPopup::Instance();
    const std::vector<Items::Cards::Card*> cards = deck->GetAllCard();
    for (int i = 0; hand->HandCount() < 16 && !cards.empty(); ++i) hand->AddCard(cards[static_cast<size_t>(i) % cards.size()]);
    app.RunFor(1.0);
    for (auto _ : state) app.Step();
    Report(state);
}
BENCHMARK(BM_BattleSceneOpeningFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
