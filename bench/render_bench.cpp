// One battle-sized frame for the renderer: 1000 sprites drawn from 3 atlas pages (background tiles,
// characters with varying z, effects) plus 200 text labels, through collection, sorting, outline
// expansion and batching into vertex and index streams. With a GL context (a window under Xvfb) the
// batches are also submitted to GL; otherwise the headless path records them. Counters: draw calls
// per frame and drawn items.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/TestApp.h"
#include "backend/Backend.h"
#include "backend/gl/GlDevice.h"
#include "core/Core.h"
#include "render/Renderer.h"
#include "render/SpriteDrawable.h"
#include "render/Sprites.h"
#include "text/TextDrawable.h"

namespace {
using namespace Engine;

// 9 sprites of 640 px fill one 2048 page, so 27 kinds make exactly 3 pages.
std::vector<const Sprite*> MakeAtlases() {
    std::vector<const Sprite*> kinds;
    std::vector<uint8_t> px(640 * 640 * 4);
    for (int k = 0; k < 27; ++k) {
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = uint8_t(40 + k * 7);
            px[i + 1] = uint8_t(200 - k * 5);
            px[i + 2] = uint8_t(k * 9);
            px[i + 3] = 255;
        }
        kinds.push_back(Sprites::Add("bench_kind_" + std::to_string(k), 640, 640, px.data()));
    }
    return kinds;
}

const std::vector<const Sprite*>& Kinds() {
    static const std::vector<const Sprite*> kinds = MakeAtlases();
    return kinds;
}

struct Scene {
    std::vector<TextDrawable*> labels;
};

Scene Build(const std::vector<const Sprite*>& kinds, int sprites = 1000, int labels = 200) {
    Scene s;
    // Page 0: 30 % background tiles; page 1: half characters with z from their row; page 2: 20 %
    // effects.
    for (int i = 0; i < sprites; ++i) {
        const int page = i < sprites * 3 / 10 ? 0 : (i < sprites * 8 / 10 ? 1 : 2);
        Node* n = Node::CreateRoot("s");
        const float x = float(i % 40) * 0.6f - 12, y = float(i / 40 % 25) * 0.4f - 5;
        n->SetPosition({x, y, page == 1 ? 0.1f * y + float(i % 7) * 0.001f : 0});
        n->SetLocalScale({0.3f, 0.3f, 1});
        auto* d = n->Add<SpriteDrawable>();
        d->SetSprite(kinds[size_t(page * 9 + i % 9)]);
        d->SetLayer(page == 0 ? "Background" : page == 1 ? "Character" : "Foreground");
    }
    for (int i = 0; i < labels; ++i) {
        Node* n = Node::CreateRoot("t");
        n->SetPosition({float(i % 20) - 10, float(i / 20) - 5, 0});
        auto* t = n->Add<TextDrawable>();
        t->SetText(fmt::format("伤害 {}", 100 + i));
        t->Style().size = 0.3f;
        t->SetLayer("Foreground");
        t->order = 100;
        s.labels.push_back(t);
    }
    return s;
}

bool TryGl() {
    if (!std::getenv("DISPLAY")) return false;
    GlBackend::Install();
    Backend::WindowOptions o;
    o.width = 1280;
    o.height = 720;
    return Backend::OpenWindow(o) && Backend::GlAvailable() && Render::HasGpu();
}

void RunFrames(benchmark::State& state, bool changingText, bool gl) {
    TestApp app({.dt = 1.0 / 60, .screen = {1280, 720}});
    const bool haveGl = gl && TryGl();
    if (gl && !haveGl) {
        state.SkipWithError("no GL context (run under xvfb-run to include GL submission)");
        return;
    }
    Scene scene = Build(Kinds());
    app.Step();  // first frame: glyph rasterising, uploads
    int frame = 0;
    for (auto _ : state) {
        if (changingText)  // damage numbers: a tenth of the labels change every frame
            for (int i = frame % 10; i < 200; i += 10) scene.labels[size_t(i)]->SetText(fmt::format("伤害 {}", frame + i));
        Render::RenderFrame();
        if (haveGl) Backend::Swap();
        ++frame;
    }
    const FrameRecord& r = Render::LastFrame();
    state.counters["draw_calls"] = double(r.drawCalls);
    size_t items = 0;
    for (const auto& p : r.passes) items += p.order.size();
    state.counters["items"] = double(items);
    state.counters["atlas_pages"] = double(Sprites::Pages().size());
    if (haveGl) Backend::CloseWindow();
    Render::SetDevice(nullptr);
}

void BM_RenderFrame_Headless(benchmark::State& state) { RunFrames(state, false, false); }

// Batching alone: 2000 sprites, no text.
void BM_Batch2000Sprites(benchmark::State& state) {
    TestApp app({.dt = 1.0 / 60, .screen = {1280, 720}});
    Build(Kinds(), 2000, 0);
    app.Step();
    for (auto _ : state) Render::RenderFrame();
    state.counters["draw_calls"] = double(Render::LastFrame().drawCalls);
}
void BM_RenderFrame_HeadlessChangingText(benchmark::State& state) { RunFrames(state, true, false); }
void BM_RenderFrame_Gl(benchmark::State& state) { RunFrames(state, false, true); }
void BM_RenderFrame_GlChangingText(benchmark::State& state) { RunFrames(state, true, true); }

}  // namespace

BENCHMARK(BM_RenderFrame_Headless)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Batch2000Sprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderFrame_HeadlessChangingText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderFrame_Gl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderFrame_GlChangingText)->Unit(benchmark::kMicrosecond);
