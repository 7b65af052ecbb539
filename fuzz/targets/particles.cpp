// Particle effect files: parsed, built into a live effect and run for a second of frames, so a
// file with absurd rates, sizes or curves is caught where it would hurt a player (a freeze, a
// crash), not only at parse time.
#include <string_view>

#include "FuzzSupport.h"
#include "app/TestApp.h"
#include "core/Core.h"
#include "particles/EmitterData.h"
#include "particles/ParticleEffect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine::TestApp* app = [] {
        Fuzz::Quiet();
        return new Engine::TestApp({.dt = 1.0 / 30});
    }();
    auto effect = Engine::ParticleEffectData::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
    if (!effect) return 0;
    Engine::Node* tmpl = Engine::ParticleEffect::MakeTemplate(*effect, "fuzz_tmpl");
    if (!tmpl) return 0;
    Engine::Handle<Engine::Node> node = Engine::Clone(*tmpl, nullptr, "fuzz");
    if (auto* fx = node ? node->Find<Engine::ParticleEffect>() : nullptr) {
        fx->Restart();
        app->Run(30);
        fx->Stop();
        app->Run(3);
    }
    if (node) Engine::Destroy(node.Get());
    Engine::Destroy(tmpl);
    app->Step();  // destruction happens at the end of a frame
    return 0;
}
