// Object model costs on battle-sized scenes: the update pass, template clones, handle lookups.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/TestApp.h"
#include "core/Core.h"

using namespace Engine;

namespace {
class Tick : public Component {
    BF_COMPONENT(Tick)
public:
    int n = 0;
    Ref<Node> target;
    void Update() override { ++n; }
};

// A character-like template: a root with a dozen child nodes, each with two components.
Node* MakeTemplate() {
    Node* t = Node::CreateTemplateRoot("Prefabs/Bench");
    Tick* rootTick = t->Add<Tick>();
    for (int i = 0; i < 12; ++i) {
        Node* c = t->CreateChild("part");
        c->Add<Tick>()->target = t;
        c->Add<Tick>();
    }
    rootTick->target = t->ChildAt(3);
    return t;
}
}  // namespace

// 2000 started components, a quarter of them on inactive (pooled) nodes.
static void BM_UpdatePass(benchmark::State& state) {
    TestApp app;
    for (int i = 0; i < 2000; ++i) {
        Node* n = Node::CreateRoot("n");
        n->Add<Tick>();
    }
    app.Step();
    int i = 0;
    for (Node* r : SceneRoots())
        if (i++ % 4 == 0) r->Activate(false);
    for (auto _ : state) app.Step();
}
BENCHMARK(BM_UpdatePass);

static void BM_CloneAndDestroyCharacter(benchmark::State& state) {
    TestApp app;
    Node* t = MakeTemplate();
    for (auto _ : state) {
        Handle<Node> h = Clone(*t, nullptr);
        benchmark::DoNotOptimize(h.Get());
        Destroy(h.Get());
        app.Step();
    }
}
BENCHMARK(BM_CloneAndDestroyCharacter);

static void BM_HandleResolve(benchmark::State& state) {
    TestApp app;
    std::vector<Handle<Tick>> hs;
    for (int i = 0; i < 1000; ++i) hs.emplace_back(Node::CreateRoot("n")->Add<Tick>());
    for (auto _ : state) {
        int live = 0;
        for (auto& h : hs) live += h ? 1 : 0;
        benchmark::DoNotOptimize(live);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_HandleResolve);

// What the renderer reads per sprite: world position, rotation and scale of 1000 leaves six deep.
static void BM_WorldTransformReads(benchmark::State& state) {
    TestApp app;
    std::vector<Node*> leaves;
    for (int i = 0; i < 50; ++i) {
        Node* n = Node::CreateRoot("root");
        n->SetLocalRotation(float(i));
        for (int d = 0; d < 5; ++d) {
            n = n->CreateChild("level");
            n->SetLocalPosition({1, 0.5f, 0.1f});
            n->SetLocalRotation(7);
            n->SetLocalScale({1.1f, 0.9f, 1});
        }
        for (int k = 0; k < 20; ++k) leaves.push_back(n->CreateChild("leaf"));
    }
    for (auto _ : state) {
        float sum = 0;
        for (Node* l : leaves) sum += l->Position().x + l->Rotation() + l->WorldScale().y;
        benchmark::DoNotOptimize(sum);
        // One move per frame, as a tween would do before the render phase.
        leaves[0]->Parent()->SetLocalPosition({1, 0.5f, 0.1f});
    }
}
BENCHMARK(BM_WorldTransformReads);
