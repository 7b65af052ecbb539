#include "Commons/Tools/LayerFilter.h"

#include "physics/Layers.h"

namespace Commons::Tools {

namespace {
uint32_t Bit(const char* name) {
    int i = Engine::Layers::Register(name);  // the existing index when the scene made it first
    return i < 0 ? 0u : (1u << i);
}
Engine::HitFilter Only(const char* name) { return Engine::HitFilter{Bit(name), true}; }
}  // namespace

void LayerFilter::RegisterLayers() {
    for (const char* name : {"Ally", "Enemy", "Neutral", "Clickable", "Cell", "UI"}) Engine::Layers::Register(name);
}

// Looked up on each use: the registry can be rebuilt (a new program run in tests), and a lookup
// among 32 names costs less than the query it feeds.
uint32_t LayerFilter::AllyHitMask() { return Bit("Enemy") | Bit("Neutral"); }
uint32_t LayerFilter::EnemyHitMask() { return Bit("Ally") | Bit("Neutral"); }
uint32_t LayerFilter::AllDamageOwnerMask() { return Bit("Ally") | Bit("Neutral") | Bit("Enemy"); }

Engine::HitFilter LayerFilter::CharacterClickableFilter() { return Only("Clickable"); }
Engine::HitFilter LayerFilter::EnemyFilter() { return Only("Enemy"); }
Engine::HitFilter LayerFilter::AllyFilter() { return Only("Ally"); }
Engine::HitFilter LayerFilter::CellFilter() { return Only("Cell"); }

}  // namespace Commons::Tools
