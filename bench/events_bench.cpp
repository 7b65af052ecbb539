// Event raise cost: the global bus raises OnBreadCountChanged to every card in the hand and deck.
#include <benchmark/benchmark.h>

#include "events/Event.h"

namespace {
struct Card {
    int affordable = 0;
    void OnBread(int count) { affordable += count > 50; }
};

void BM_EventRaise50Members(benchmark::State& state) {
    Engine::Event<int> e;
    std::vector<Card> cards(50);
    // The handlers point at the vector's elements, so it must not grow after this.
    for (Card& c : cards) e.Add(&c, &Card::OnBread);
    int n = 0;
    for (auto _ : state) {
        // The mask wraps the count within 0 to 127, so the test in OnBread goes both ways: 51 adds
        // one to every card, 50 adds nothing.
        e.Raise(++n & 127);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_EventRaise50Members);

void BM_EventRaise50Lambdas(benchmark::State& state) {
    Engine::Event<int> e;
    int sum = 0;
    // All handlers add to one sum by reference, but each keeps its own copy of i.
    for (int i = 0; i < 50; ++i) e.Add([&sum, i](int v) { sum += v ^ i; });
    int n = 0;
    for (auto _ : state) {
        e.Raise(++n);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_EventRaise50Lambdas);
}  // namespace
