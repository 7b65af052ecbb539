// The shipped effects table: every effect name has a particle template that loads cleanly, draws
// only sprites that exist, makes a sound group that exists, and ends by itself in about a second.
#include <gtest/gtest.h>

#include <string>

#include "Commons/Particles/EffectsManager.h"
#include "Commons/Particles/Particle.h"
#include "Commons/Tools/PoolManager.h"
#include "app/TestApp.h"
#include "core/Core.h"
#include "log/Log.h"
#include "particles/ParticleEffect.h"
#include "particles/ParticleEmitter.h"

using namespace Commons::Particles;

TEST(EffectsContent, EveryNamedEffectPlaysDrawsKnownSpritesAndEndsByItself) {
    Engine::LogCapture log;
    Engine::TestApp app;
    Engine::Node* services = Engine::Node::CreateRoot("Services");
    auto* pools = services->Add<Commons::Tools::PoolManager>();
    pools->particleSystems = Engine::Node::CreateRoot("ParticleSystems");
    auto* effects = services->Add<EffectsManager>();
    ASSERT_EQ(log.Count(Engine::LogLevel::Error), 0) << "the table loads cleanly";

    for (const EffectNameEntry& e : AllEffectNames) {
        SCOPED_TRACE(std::string(e.name));
        log.Clear();
        Particle* p = effects->PlayEffect(e.value, {0, 0, 0});
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetNode().Name(), e.name) << "the template is the file named as the effect";
        EXPECT_FALSE(p->sounds.audios.empty()) << "each effect has its sound";
        bool ended = false;
        p->OnFinished().Add([&] { ended = true; });
        int peak = 0;
        double t = 0;
        for (; t < 2.0 && !ended; t += app.Dt()) {
            app.Step();
            if (!ended) peak = std::max(peak, p->System()->ParticleCount());
        }
        EXPECT_TRUE(ended) << "still running after 2 s";
        EXPECT_GE(t, 0.3) << "over too fast to be seen";
        EXPECT_LE(t, 1.6);
        EXPECT_GT(peak, 0);
        // Every emitter draws a picture that exists (a missing sprite would draw plain squares).
        std::vector<Engine::ParticleEmitter*> emitters;
        p->GetNode().FindAllBelow<Engine::ParticleEmitter>(emitters, true);
        for (Engine::ParticleEmitter* em : emitters) EXPECT_NE(em->FrameSprite(0), nullptr) << em->GetNode().Name();
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
    }
}
