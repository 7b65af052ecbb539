// Particle effects: the finish callback, mirroring, pooling behaviour, time, drawing and the
// emitter file's errors.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/TestApp.h"
#include "core/Core.h"
#include "log/Log.h"
#include "particles/EmitterData.h"
#include "particles/ParticleEffect.h"
#include "particles/ParticleEmitter.h"
#include "random/Random.h"
#include "render/DrawGroup.h"
#include "render/DrawLayers.h"
#include "render/Renderer.h"
#include "render/Sprites.h"
#include "time/Time.h"

long CountedAllocations();

using namespace Engine;

namespace {

// A burst of 10 flying right-and-up out of a point offset to the right, living 0.5 s, and a
// trickle of 20/s for 0.3 s from a cone.
const char* kEffect = R"({"emitters": [
  {"name": "burst", "duration": 0.1, "rate": 0, "bursts": [{"time": 0, "count": 10}],
   "lifetime": 0.5, "speed": 2, "size": 0.1, "shape": {"type": "box", "width": 0, "height": 0, "x": 1},
   "startColor": "#ffcc00"},
  {"name": "trickle", "duration": 0.3, "rate": 20, "lifetime": [0.2, 0.4], "speed": [1, 2],
   "shape": {"type": "cone", "angle": 10}, "blend": "alpha"}
]})";

std::shared_ptr<const ParticleEffectData> Data(const char* json = kEffect) {
    return ParticleEffectData::Parse(json, "effect.json");
}

ParticleEffect* Spawn(const char* name, const char* json = kEffect) {
    Node* tmpl = ParticleEffect::MakeTemplate(*Data(json), std::string(name) + "_tmpl");
    Handle<Node> n = Clone(*tmpl, nullptr, name);
    return n->Find<ParticleEffect>();
}

}  // namespace

TEST(Particles, OnStoppedFiresOnceWhenEmissionEndedAndTheLastParticleDied) {
    TestApp app;
    ParticleEffect* fx = Spawn("fx");
    int stopped = 0, steps = 0;
    fx->OnStopped().Add([&] { ++stopped; });
    fx->OnStep().Add([&] { ++steps; });
    app.Step();
    EXPECT_TRUE(fx->IsRunning());
    EXPECT_GE(fx->ParticleCount(), 10);
    app.RunFor(0.45);  // emission over, the burst's particles are still alive
    EXPECT_EQ(stopped, 0);
    EXPECT_TRUE(fx->IsRunning());
    app.RunFor(0.4);
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(fx->IsRunning());
    EXPECT_EQ(fx->ParticleCount(), 0);
    const int stepsWhenStopped = steps;
    app.RunFor(1);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(steps, stepsWhenStopped);  // an idle effect does not step
    // Left as it is: neither disabled nor destroyed; it can play again.
    EXPECT_TRUE(fx->IsActiveAndEnabled());
    fx->Play();
    app.RunFor(1);
    EXPECT_EQ(stopped, 2);
}

TEST(Particles, StopEndsEmissionAndStillFinishesOnce) {
    TestApp app;
    ParticleEffect* fx = Spawn("loop", R"({"emitters": [{"loop": true, "duration": 0.2, "rate": 50, "lifetime": 0.2}]})");
    int stopped = 0;
    fx->OnStopped().Add([&] { ++stopped; });
    app.RunFor(2);
    EXPECT_EQ(stopped, 0);  // a looping emitter runs on
    EXPECT_GT(fx->ParticleCount(), 0);
    fx->Stop();
    app.RunFor(0.5);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(fx->ParticleCount(), 0);

    // Restart mid-run starts over: particles cleared at once, the run does not "finish".
    fx->Restart();
    app.RunFor(0.5);
    ASSERT_GT(fx->ParticleCount(), 5);
    fx->Restart();
    EXPECT_EQ(fx->ParticleCount(), 0);
    EXPECT_TRUE(fx->IsRunning());
    EXPECT_EQ(stopped, 1);
}

TEST(Particles, NegativeZScaleMirrorsOffsetsAndVelocities) {
    TestApp app;
    struct Case { float zScale; float sign; };
    for (Case c : {Case{1, 1}, Case{-1, -1}}) {
        ParticleEffect* fx = Spawn("m", R"({"emitters": [{"duration": 0.1, "rate": 0,
            "bursts": [{"time": 0, "count": 8}], "lifetime": 1, "speed": 3,
            "shape": {"type": "cone", "angle": 30, "x": 0.5}}]})");
        fx->GetNode().SetLocalScale({1, 1, c.zScale});
        fx->Restart();
        app.Step();
        const auto* em = fx->GetNode().FindBelow<ParticleEmitter>();
        ASSERT_EQ(em->Particles().size(), 8u);
        for (const Particle& p : em->Particles()) {
            EXPECT_GT(p.position.x * c.sign, 0.49f);       // the offset is on the mirrored side
            EXPECT_GT(p.velocity.y, 0);                    // up stays up
        }
        Destroy(&fx->GetNode());
        app.Step();
    }
    // Same seed, mirrored and not: exactly negated x.
    auto run = [&](float z) {
        ParticleEffect::SeedRandom(42);
        ParticleEffect* fx = Spawn("s", R"({"emitters": [{"duration": 0.1, "rate": 0,
            "bursts": [{"time": 0, "count": 4}], "lifetime": 1, "speed": [1, 3], "shape": {"type": "cone", "angle": 40}}]})");
        fx->GetNode().SetLocalScale({1, 1, z});
        fx->Restart();
        app.Step();
        std::vector<Vec2> v;
        for (const Particle& p : fx->GetNode().FindBelow<ParticleEmitter>()->Particles()) v.push_back(p.velocity);
        Destroy(&fx->GetNode());
        app.Step();
        return v;
    };
    const auto plain = run(1), mirrored = run(-1);
    ASSERT_EQ(plain.size(), mirrored.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_NEAR(mirrored[i].x, -plain[i].x, 1e-5);
        EXPECT_NEAR(mirrored[i].y, plain[i].y, 1e-5);
    }
}

TEST(Particles, MirroredEffectsDrawTheirPicturesMirrored) {
    // An asymmetric picture (a sword arc) must face the other way when the effect is mirrored,
    // not only fly the other way.
    TestApp app;
    const uint8_t px[4 * 4 * 4] = {};
    const Sprite* arc = Sprites::Add("test_mirror_arc", 4, 4, px);
    ASSERT_NE(arc, nullptr);
    for (float z : {1.f, -1.f}) {
        ParticleEffect* fx = Spawn("mirror_uv", R"({"emitters": [{"duration": 0.1, "rate": 0,
            "bursts": [{"time": 0, "count": 1}], "lifetime": 1, "speed": 0, "sprite": "test_mirror_arc"}]})");
        fx->GetNode().SetLocalScale({1, 1, z});
        app.Run(2);
        const PassRecord& world = Render::LastFrame().Pass(RenderPass::World);
        bool seen = false;
        for (const DrawItem& it : world.list.Items()) {
            if (!it.node || it.node->Name() != "mirror_uv") continue;
            seen = true;
            // The first corner is the bottom-left one: it samples the picture's left edge, or the
            // right edge when mirrored.
            const WorldVertex& v = world.list.WorldVertices()[it.firstVertex];
            EXPECT_FLOAT_EQ(v.uv0.x, z > 0 ? arc->uv.x : arc->uv.z) << "z scale " << z;
        }
        EXPECT_TRUE(seen);
        Destroy(&fx->GetNode());
        app.Step();
    }
}

TEST(Particles, ARunningEffectStepsAndDrawsWithoutAllocating) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps its own allocator; allocations are not counted";
#else
    TestApp app;
    ParticleEffect* fx = Spawn("steady", R"({"emitters": [
        {"duration": 1, "loop": true, "rate": 40, "maxParticles": 50, "lifetime": 0.5, "speed": 1},
        {"duration": 1, "loop": true, "rate": 20, "maxParticles": 20, "lifetime": 0.5, "speed": 2}]})");
    app.RunFor(1.0);  // every list at its working size
    ASSERT_GT(fx->ParticleCount(), 0);
    DrawList list;
    for (int i = 0; i < 3; ++i) fx->Emit(list);  // the list grown to three effects' worth
    list.Clear();
    const long before = CountedAllocations();
    for (int i = 0; i < 30; ++i) {
        fx->Step(1.0f / 60);
        fx->Emit(list);
        list.Clear();
    }
    EXPECT_EQ(CountedAllocations() - before, 0);
#endif
}

TEST(Particles, UniformScaleScalesSizeAndSpeed) {
    TestApp app;
    ParticleEffect* fx = Spawn("big", R"({"emitters": [{"duration": 0.1, "rate": 0,
        "bursts": [{"time": 0, "count": 1}], "lifetime": 1, "speed": 2, "size": 0.5,
        "space": "world", "shape": {"type": "box", "width": 0, "height": 0, "x": 1}}]})");
    fx->GetNode().SetLocalScale({2, 2, 1});
    fx->GetNode().SetPosition({5, 0, 0});
    fx->Restart();
    app.Step();
    const Particle& p = fx->GetNode().FindBelow<ParticleEmitter>()->Particles().at(0);
    EXPECT_NEAR(p.size, 1.0f, 1e-5);
    EXPECT_NEAR(p.position.x, 5 + 2, 1e-4);   // the offset scaled
    EXPECT_NEAR(p.velocity.Length(), 4, 1e-4);
}

TEST(Particles, DeactivationClearsAndActivationRestartsWhenAsked) {
    TestApp app;
    ParticleEffect* fx = Spawn("pooled");
    int stopped = 0;
    fx->OnStopped().Add([&] { ++stopped; });
    app.Step();
    ASSERT_GT(fx->ParticleCount(), 0);
    fx->GetNode().Activate(false);  // back to its pool
    EXPECT_EQ(fx->ParticleCount(), 0);
    EXPECT_FALSE(fx->IsRunning());
    app.Run(5);
    EXPECT_EQ(stopped, 0);  // a cleared effect did not "finish"
    fx->GetNode().Activate(true);  // handed out again
    EXPECT_TRUE(fx->IsRunning());
    app.Step();
    EXPECT_GE(fx->ParticleCount(), 10);

    fx->playOnActivate = false;
    fx->GetNode().Activate(false);
    fx->GetNode().Activate(true);
    EXPECT_FALSE(fx->IsRunning());
}

TEST(Particles, RestoreAuthoredUndoesTheLastPlaysMirrorScaleAndSorting) {
    TestApp app;
    Node* tmpl = ParticleEffect::MakeTemplate(*Data(), "sword_tmpl");
    tmpl->SetLocalScale({0.5f, 0.5f, 1});
    DrawGroup* g = tmpl->Add<DrawGroup>();
    g->SetLayer("Character");
    g->order = 10;
    ParticleEffect* fx = Clone(*tmpl, nullptr, "sword")->Find<ParticleEffect>();
    // A mirrored play on another layer...
    fx->GetNode().SetLocalScale({0.5f, 0.5f, -1});
    fx->GetNode().Find<DrawGroup>()->SetLayer("Shadow");
    fx->GetNode().Find<DrawGroup>()->order = 0;
    // ...then the next hand-out.
    fx->RestoreAuthored();
    EXPECT_EQ(fx->GetNode().LocalScale(), (Vec3{0.5f, 0.5f, 1}));
    EXPECT_EQ(fx->GetNode().Find<DrawGroup>()->Layer(), DrawLayers::Index("Character"));
    EXPECT_EQ(fx->GetNode().Find<DrawGroup>()->order, 10);

    // Set-up made once at creation (the pool's sorting group) becomes the authored state when
    // saved; a later play's group change is undone, its mirror too.
    ParticleEffect* plain = Spawn("plain");
    DrawGroup* pg = plain->GetNode().Add<DrawGroup>();
    pg->SetLayer("Character");
    pg->order = 10;
    plain->SaveAuthored();
    pg->order = 3;
    plain->GetNode().SetLocalScale({1, 1, -1});
    plain->RestoreAuthored();
    EXPECT_EQ(pg->order, 10);
    EXPECT_EQ(plain->GetNode().LocalScale().z, 1);
    // Without an authored group, a play's group stops counting.
    ParticleEffect* bare = Spawn("bare");
    bare->GetNode().Add<DrawGroup>()->SetLayer("Shadow");
    bare->RestoreAuthored();
    EXPECT_FALSE(bare->GetNode().Find<DrawGroup>()->Enabled());
}

TEST(Particles, ScaledTimeAndTheirOwnGenerator) {
    TestApp app;
    Random::Seed(7);
    const float expected[3] = {Random::Unit(), Random::Unit(), Random::Unit()};
    Random::Seed(7);
    ParticleEffect* fx = Spawn("t");
    app.Step();
    const int afterOne = fx->ParticleCount();
    for (float e : expected) EXPECT_FLOAT_EQ(Random::Unit(), e);  // particles drew nothing from it
    Time::SetScale(0);
    app.Step();
    const auto* em = fx->GetNode().FindBelow<ParticleEmitter>();
    const float age = em->Particles().at(0).age;
    app.Run(30);
    EXPECT_FLOAT_EQ(em->Particles().at(0).age, age);
    EXPECT_EQ(fx->ParticleCount(), afterOne);
}

TEST(Particles, OneBatchedItemPerEffectSortedByItsDrawGroup) {
    TestApp app;
    ParticleEffect* fx = Spawn("drawn");
    DrawGroup* g = fx->GetNode().Add<DrawGroup>();
    g->SetLayer("Character");
    g->order = 10;
    app.Run(3);
    const PassRecord& world = Render::LastFrame().Pass(RenderPass::World);
    int items = 0;
    for (const DrawItem& it : world.list.Items())
        if (it.node && it.node->Name() == "drawn") {
            ++items;
            EXPECT_EQ(it.layer, DrawLayers::Index("Character"));
            EXPECT_EQ(it.order, 10);
            EXPECT_EQ(it.vertexCount, uint32_t(fx->ParticleCount()) * 4);
        }
    EXPECT_EQ(items, 1);  // two emitters, one item
}

TEST(ParticleData, BrokenFieldsAreLoggedWithFileAndField) {
    struct Case { const char* json; const char* field; };
    const Case cases[] = {
        {R"({"emitters":[{"lifetime":[2,1]}]})", "emitters[0].lifetime"},
        {R"({"emitters":[{"shape":{"type":"star"}}]})", "emitters[0].shape.type"},
        {R"({"emitters":[{"rate":-3}]})", "emitters[0].rate"},
        {R"({"emitters":[{"blend":"multiply"}]})", "emitters[0].blend"},
        {R"({"emitters":[{"startColor":"pink"}]})", "emitters[0].startColor"},
        {R"({"emitters":[{"maxParticles":-1}]})", "emitters[0].maxParticles"},
        {R"({"emitters":[{"alphaOverLife":[{"t":2,"value":0}]}]})", "emitters[0].alphaOverLife[0].t"},
        {R"({})", "emitters"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto d = Data(c.json);
        ASSERT_TRUE(d);
        ASSERT_GE(log.Count(LogLevel::Error), 1) << c.json;
        const std::string& line = log.Lines().front().second;
        EXPECT_NE(line.find("effect.json"), std::string::npos) << line;
        EXPECT_NE(line.find(c.field), std::string::npos) << c.field << " in " << line;
    }
    // Neutral fallbacks keep the emitter usable.
    LogCapture log;
    auto d = Data(R"({"emitters":[{"lifetime":[2,1],"maxParticles":-1}]})");
    EXPECT_FLOAT_EQ(d->emitters[0].lifetime.min, 1);
    EXPECT_EQ(d->emitters[0].maxParticles, 100);
}
