// The game's sound manager and sound objects: concurrency limits and volume factors, chance
// checks, zoom volume, fades on real time, pooling and stale handles, and the authored data sets.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Commons/Sounds/Sound.h"
#include "Commons/Sounds/SoundData.h"
#include "Commons/Sounds/SoundGroupLibrary.h"
#include "Commons/Sounds/SoundManager.h"
#include "Commons/Tools/GlobalEvents.h"
#include "app/TestApp.h"
#include "assets/Assets.h"
#include "assets/Templates.h"
#include "audio/Audio.h"
#include "audio/Clip.h"
#include "audio/Clips.h"
#include "camera/Camera.h"
#include "log/Log.h"
#include "random/Random.h"
#include "scenes/Scenes.h"
#include "time/Time.h"

using namespace Commons::Sounds;

namespace {

// A power of two, so frame times add up without rounding error: a quarter of a second is exactly
// 16 frames.
constexpr double kDt = 1.0 / 64.0;

const Engine::Clip* MakeClip(const std::string& name, double seconds) {
    size_t n = size_t(seconds * 8000);
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = int16_t(8000 * std::sin(double(i) * 0.3));
    return Engine::Clips::Add(std::make_shared<Engine::Clip>(name, 8000, 1, std::move(s)));
}

// Gives each clip the same entry volume and leaves playType at its default. Null clips are
// accepted and stored as they are, which the test of unplayable groups relies on.
SoundGroup Group(std::string id, SoundType type, std::vector<const Engine::Clip*> clips, bool loop = false,
                 float probability = 1, float volume = 1) {
    SoundGroup g;
    g.uniqueId = std::move(id);
    g.soundType = type;
    g.loop = loop;
    g.probability = probability;
    for (auto* c : clips) g.audios.push_back({c, volume});
    return g;
}

// A scripted generator: the given draws, then 0.5 for ever.
void Script(std::vector<float> draws) {
    // The list and the position sit behind shared pointers because the generator outlives this
    // call, and copies of the lambda must advance one common position. Calling Script again starts
    // a new list from its first draw.
    auto list = std::make_shared<std::vector<float>>(std::move(draws));
    auto i = std::make_shared<size_t>(0);
    Engine::Random::Install([list, i]() { return *i < list->size() ? (*list)[(*i)++] : 0.5f; });
}

class SoundsTest : public ::testing::Test {
protected:
    // The order matters: the manager must be installed and initialized before Instance is asked
    // for. A failed assertion here makes the test framework skip the test body, so tests may use
    // mgr without checking it.
    void SetUp() override {
        SoundManager::Install();
        SoundManager::Initialize();
        mgr = SoundManager::Instance();
        ASSERT_NE(mgr, nullptr);
        app.Step();  // the service starts listening before its first frame
        half = MakeClip("T_half", 0.5);
        one = MakeClip("T_one", 1.0);
        other = MakeClip("T_other", 1.0);
    }
    // The installed generator is static state. Removing it here, even when a test ended early on
    // an assertion, keeps scripted draws out of the next test.
    void TearDown() override { Engine::Random::Uninstall(); }
    // Rounds to whole frames, so the time run can differ slightly from the time asked for: 1.1 is
    // 70.4 frames and runs 70, or 1.094 seconds. Keep at least a frame between a wait and the
    // moment it has to pass.
    void RunFor(double s) { app.Run(int(std::lround(s / kDt))); }
    // Uses find instead of the index operator, so that asking about a group does not insert a zero
    // entry into the manager's static map.
    int GroupCount(const std::string& id) {
        auto it = SoundManager::SFXSoundGroupCounter.find(id);
        return it == SoundManager::SFXSoundGroupCounter.end() ? 0 : it->second;
    }
    // Keyed by the clip's address, so plays of one clip from different groups add up in the same
    // count.
    int ClipCount(const Engine::Clip* c) {
        auto it = SoundManager::SFXClipCounter.find(c);
        return it == SoundManager::SFXClipCounter.end() ? 0 : it->second;
    }

    // Declared first, so it is constructed before the other members and destroyed after them. The
    // pointers below own nothing.
    Engine::TestApp app{{.dt = kDt}};
    SoundManager* mgr = nullptr;
    const Engine::Clip *half = nullptr, *one = nullptr, *other = nullptr;
};

// ---- concurrency ------------------------------------------------------------------------------

TEST_F(SoundsTest, FourCopiesOfOneEffectPlayThreeQuieterAndRefuseTheFourth) {
    // The second round reuses the same group id and clip, so it passes only because the first
    // round gave its counts back.
    for (SoundType type : {SoundType::UI_SFX, SoundType::Scene_SFX}) {
        SCOPED_TRACE(int(type));
        SoundGroup g = Group("fx", type, {one}, false, 1, 0.5f);
        std::vector<SoundHandle> h;
        // A refused play returns an empty handle instead of throwing, so all four results can be
        // stored and tested alike.
        for (int i = 0; i < 4; ++i) h.push_back(mgr->PlaySound(g, false));
        ASSERT_TRUE(h[0] && h[1] && h[2]);
        EXPECT_FALSE(h[3]);
        const float factors[] = {1.0f, 0.7f, 0.4f};  // the clip factor overrides the group's 0.8 / 0.6
        // Each copy already playing takes 0.3 off the factor. With the entry volume of 0.5 the
        // sources end up at 0.5, 0.35 and 0.2.
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(h[size_t(i)]->soundParms.volumeFactor, factors[i]);
            EXPECT_FLOAT_EQ(h[size_t(i)]->source.Volume(), 0.5f * factors[i]);
        }
        EXPECT_EQ(GroupCount("fx"), 3);
        EXPECT_EQ(ClipCount(one), 3);
        // 70 frames are 1.094 seconds, just past the one-second clip. No stop is called, so the
        // counters can reach zero only through the sounds ending by themselves.
        RunFor(1.1);  // all three recycle themselves
        EXPECT_FALSE(h[0]);
        EXPECT_EQ(GroupCount("fx"), 0);
        EXPECT_EQ(ClipCount(one), 0);
        EXPECT_EQ(mgr->soundPool.ActiveCount(), 0u);
    }
}

TEST_F(SoundsTest, FourthCopyOfASharedClipRestartsOneAndGivesTheGroupCountBack) {
    // Two groups share one clip, so the clip reaches its limit of three (two plays from a, one
    // from b) while each group is still below its own.
    SoundGroup a = Group("a", SoundType::Scene_SFX, {one});
    SoundGroup b = Group("b", SoundType::Scene_SFX, {one});
    SoundHandle a1 = mgr->PlaySound(a, false);
    SoundHandle a2 = mgr->PlaySound(a, false);
    // Staggers the starts, so that a1 is measurably ahead of b1 when the limit is hit.
    RunFor(0.25);
    SoundHandle b1 = mgr->PlaySound(b, false);
    ASSERT_TRUE(a1 && a2 && b1);
    RunFor(0.25);
    // Makes sure a1 is well into the clip, half a second by now; otherwise the zero position
    // checked after the refused play would prove nothing.
    EXPECT_GT(a1->source.Time(), 0.45);
    SoundHandle b2 = mgr->PlaySound(b, false);  // the clip's fourth copy
    EXPECT_FALSE(b2);
    EXPECT_EQ(a1->source.Time(), 0.0);  // restarted from the beginning
    EXPECT_TRUE(a1);                    // the same play goes on
    // Counts equal the sounds playing: b has one, the clip three.
    EXPECT_EQ(GroupCount("b"), 1);
    EXPECT_EQ(GroupCount("a"), 2);
    EXPECT_EQ(ClipCount(one), 3);
    // The restarted a1 needs a full second again from this point, and 1.5 covers it. A count kept
    // by the refused play would leave the sum above zero.
    RunFor(1.5);
    EXPECT_EQ(GroupCount("a") + GroupCount("b") + ClipCount(one), 0);
}

TEST_F(SoundsTest, SceneVoicesAreLimitedToThreeWithFallingVolume) {
    // Each play picks one of two clips, so a clip's own count varies with the draws. The expected
    // factors do not: the limit and the steps of 0.2 depend on how many scene voices are playing.
    SoundGroup g = Group("v", SoundType::Scene_Voice, {one, other});
    std::vector<SoundHandle> h;
    for (int i = 0; i < 4; ++i) h.push_back(mgr->PlaySound(g, false));
    EXPECT_FALSE(h[3]);
    const float factors[] = {1.0f, 0.8f, 0.6f};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(h[size_t(i)]);
        EXPECT_FLOAT_EQ(h[size_t(i)]->soundParms.volumeFactor, factors[i]);
    }
    EXPECT_EQ(SoundManager::_combatVoiceCount, 3);
    // The latest accepted voice is the current one. The refused fourth play must not replace it
    // with an empty handle.
    EXPECT_EQ(mgr->CurrentSceneVoice(), h[2]);
    RunFor(1.1);
    EXPECT_EQ(SoundManager::_combatVoiceCount, 0);
    EXPECT_FALSE(mgr->CurrentSceneVoice());  // the current voice is forgotten when it ends
}

TEST_F(SoundsTest, InterfaceVoicesStayPlayableAndOnlyOnePlays) {
    SoundGroup guide = Group("guide", SoundType::UI_Voice, {one});
    SoundHandle last;
    // Six plays are twice the limit of three, so a replaced voice that kept its count would soon
    // cause a refusal.
    for (int i = 0; i < 6; ++i) {
        SoundHandle h = mgr->PlaySound(guide, false);
        ASSERT_TRUE(h) << "play " << i;
        // In the first round this handle is still empty and the check passes trivially. From the
        // second round on it refers to a voice only six frames into its one-second clip, so just
        // the new play can have ended it.
        EXPECT_FALSE(last);  // the previous interface voice stopped at once
        last = h;
        RunFor(0.1);
    }
    EXPECT_EQ(GroupCount("guide"), 1);
    // The last voice has already run 6 frames; 64 more make 70, past the 64 frames of its clip.
    RunFor(1.0);
    EXPECT_EQ(GroupCount("guide"), 0);
    EXPECT_EQ(ClipCount(one), 0);
    EXPECT_TRUE(mgr->PlaySound(guide, false));
}

TEST_F(SoundsTest, MusicAndAmbienceKeepOneTrack) {
    SoundGroup m1 = Group("m1", SoundType::Music, {one}, true);
    SoundGroup m2 = Group("m2", SoundType::Music, {other}, true);
    SoundHandle first = mgr->PlaySound(m1, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->soundParms.mixer, Engine::AudioBus::Music);
    RunFor(3);  // a looping track never recycles itself
    ASSERT_TRUE(first);
    // Starting a second track does not cut off the first: it fades out while the new one is
    // already the current music.
    SoundHandle second = mgr->PlaySound(m2, false);
    ASSERT_TRUE(second);
    EXPECT_EQ(mgr->CurrentMusic(), second);
    // The fade is linear over 1.5 seconds, so half of it leaves the first track at 0.5. The wait
    // of 0.8 below brings the total to about 1.55 seconds, when the track has been recycled.
    RunFor(0.75);
    ASSERT_TRUE(first);  // still fading out
    EXPECT_NEAR(first->source.Volume(), 0.5f, 0.03f);
    RunFor(0.8);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);

    // Ambience works the other way round from music: while the group is playing, a second play is
    // refused and the first goes on.
    SoundGroup env = Group("wind", SoundType::Scene_Env, {half}, true);
    SoundHandle e1 = mgr->PlaySound(env, false);
    EXPECT_TRUE(e1);
    EXPECT_EQ(e1->soundParms.mixer, Engine::AudioBus::Env);
    EXPECT_FALSE(mgr->PlaySound(env, false));
    // A stop without a fade gives the count back within the call, so the next play succeeds with
    // no frame in between.
    e1.Stop(0);
    EXPECT_TRUE(mgr->PlaySound(env, false));  // released with its sound
}

// ---- chance -----------------------------------------------------------------------------------

TEST_F(SoundsTest, ChanceChecksUseTheSharedGrowingProbability) {
    SoundGroup g = Group("c", SoundType::UI_SFX, {half}, false, 0.5f);
    // The draw 0.503 lies between the base chance of 0.5 and the raised 0.505, so the same draw
    // hits after a miss and misses after a hit.
    Script({0.6f, 0.503f, 0.503f});
    EXPECT_FALSE(mgr->PlaySound(g, true));  // 0.6 >= 0.5
    EXPECT_TRUE(mgr->PlaySound(g, true));   // one miss raised it to 0.505
    EXPECT_FALSE(mgr->PlaySound(g, true));  // a hit resets it to 0.5
    EXPECT_TRUE(mgr->PlaySound(g, false));  // no check: no draw needed

    SoundGroup sure = Group("sure", SoundType::UI_SFX, {other}, false, 1.0f);
    // A draw of 1 is the edge case: a plain test for a draw below the chance would refuse it even
    // at a chance of 1.
    Script({1.0f, 1.0f});
    EXPECT_TRUE(mgr->PlaySound(sure, true));  // a chance of 1 always plays, even on a draw of 1
    SoundGroup never = Group("never", SoundType::UI_SFX, {other}, false, 0.0f);
    EXPECT_FALSE(mgr->PlaySound(never, true));
}

TEST_F(SoundsTest, RandomOnePicksEveryEntry) {
    const Engine::Clip* c3 = MakeClip("T_third", 1.0);
    SoundGroup g = Group("r", SoundType::Scene_SFX, {half, one, c3});
    // With three entries the index is the whole part of draw times 3: 0 gives 0, 1.5 gives 1 and
    // 2.97 gives 2, so the draws reach the first, middle and last entry.
    const float draws[] = {0.0f, 0.5f, 0.99f};
    const Engine::Clip* expected[] = {half, one, c3};
    for (int i = 0; i < 3; ++i) {
        Script({draws[i]});
        SoundHandle h = mgr->PlaySound(g, false);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->clip(), expected[i]);
        // Frees the sound and its counts before the next round, so each pick starts without
        // concurrency effects.
        h.Stop(0);
    }
}

TEST_F(SoundsTest, PitchChoiceAndChanceDrawsLeaveTheBattleStreamAlone) {
    // A battle's draws must come out the same whether or not sounds play between them (a run
    // without sound, or with the effects muted, replays the same battle).
    const Engine::Clip* c3 = MakeClip("T_third", 1.0);
    // This group needs a chance check and a pick among three clips, the scene group below just a
    // pick, so both kinds of presentation draw happen between battle draws.
    SoundGroup pitched = Group("p", SoundType::UI_SFX, {half, one, c3}, false, 0.5f);
    SoundGroup scene = Group("s", SoundType::Scene_SFX, {half, one, c3});
    // Reseeds on each call, so the two runs start equal and the order in which the comparison
    // evaluates them does not matter. One draw taken by a sound would shift the later values in
    // the list.
    auto battle = [&](bool withSound) {
        Engine::Random::Seed(11);
        std::vector<float> out;
        for (int i = 0; i < 12; ++i) {
            if (withSound) {
                // The check may refuse the play, and Stop is then called on an empty handle, which
                // has to be harmless. Stopping at once also keeps the concurrency limits from
                // changing what happens in later rounds.
                mgr->PlaySound(pitched, true).Stop(0);
                mgr->PlaySound(scene, false).Stop(0);
            }
            out.push_back(Engine::Random::Unit());
        }
        return out;
    };
    EXPECT_EQ(battle(false), battle(true));
    EXPECT_EQ(mgr->SharedProbability().Stream(), Engine::Random::Stream::Presentation);
}

// ---- volume -----------------------------------------------------------------------------------

TEST_F(SoundsTest, SceneVolumeFollowsTheZoomForWorldSoundsOnly) {
    struct Case { float size, volume; };
    // The volume is (10 - size) / 6 + 0.2, held between 0.2 and 1. Size 7 gives 0.5 + 0.2 = 0.7
    // and size 5.2 just reaches 1; size 12 would fall below 0.2 and size 2 would give about 1.53,
    // so both are clamped.
    const Case cases[] = {{10, 0.2f}, {12, 0.2f}, {7, 0.7f}, {5.2f, 1.0f}, {2, 1.0f}};
    for (const Case& c : cases) EXPECT_NEAR(SoundManager::SceneVolumeForSize(c.size), c.volume, 1e-6f) << c.size;

    SoundGroup world = Group("w", SoundType::Scene_SFX, {one}, true, 1, 0.8f);
    SoundGroup ui = Group("u", SoundType::UI_SFX, {other}, true, 1, 0.8f);
    SoundHandle w = mgr->PlaySound(world, false), u = mgr->PlaySound(ui, false);
    // Both sounds are already playing, and no frame runs before the checks: the zoom event itself
    // must update their sources. The world sound goes to 0.8 * 0.7 = 0.56.
    Commons::Tools::GlobalEvents::NotifyOnMapZoom(7);
    EXPECT_NEAR(SoundManager::SceneVolume, 0.7f, 1e-6f);
    EXPECT_NEAR(w->source.Volume(), 0.56f, 1e-6f);
    EXPECT_NEAR(u->source.Volume(), 0.8f, 1e-6f);

    // Entry 0.8, factor 0.7, scene volume 0.5: 0.28 for a world sound, 0.56 otherwise.
    SoundManager::SceneVolume = 0.5f;
    for (auto [type, expected] : {std::pair{SoundType::Scene_Voice, 0.28f}, std::pair{SoundType::UI_Voice, 0.56f}}) {
        // Takes a sound straight from the pool instead of through PlaySound, so the factor of 0.7
        // can be set by hand and does not have to come from concurrency.
        Sound* s = mgr->soundPool.Spawn();
        SoundParms p;
        p.volumeFactor = 0.7f;
        s->Play({one, 0.8f}, Group("x", type, {one}), p);
        EXPECT_NEAR(s->source.Volume(), expected, 1e-6f);
        s->Stop(0);
    }
}

TEST_F(SoundsTest, ABattleStartsWithTheSceneVolumeOfItsCamera) {
    Commons::Tools::GlobalEvents::NotifyOnMapZoom(10);  // the last battle was left zoomed out
    ASSERT_NEAR(SoundManager::SceneVolume, 0.2f, 1e-6f);
    // The camera must exist with its size set before the state change is announced, because the
    // volume is computed from it during that call.
    Engine::Camera* cam = Engine::Camera::CreateMain();
    cam->size = 5.5f;
    Commons::Tools::GlobalEvents::NotifyOnGameStateChanged(true);
    EXPECT_NEAR(SoundManager::SceneVolume, 0.95f, 1e-6f);  // (10 - 5.5) / 6 + 0.2
    // The argument is a camera size, not a volume: (10 - 8.5) / 6 + 0.2 = 0.45.
    mgr->ResetSceneVolume(8.5f);
    EXPECT_NEAR(SoundManager::SceneVolume, 0.45f, 1e-6f);
}

// ---- fades, pause, stop -----------------------------------------------------------------------

TEST_F(SoundsTest, FadesRunOnRealTimeAtAnyTimeScale) {
    // Scale 0 freezes game time. A fade that ran on game time would stay at its starting volume,
    // and the sound would never be released.
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        Engine::Time::SetScale(scale);
        app.Step();
        SoundHandle h = mgr->PlaySound(Group("f", SoundType::Scene_SFX, {one}, true), false);
        ASSERT_TRUE(h);
        // Read from the source instead of assumed, so the halfway check holds whatever scene
        // volume is in force.
        float v0 = h->source.Volume();
        h.Stop(0.5f);
        RunFor(0.25);
        ASSERT_TRUE(h);
        EXPECT_NEAR(h->source.Volume(), v0 * 0.5f, 0.05f);
        // 16 and 19 frames make about 0.547 seconds, just past the end of the half-second fade.
        RunFor(0.3);
        EXPECT_FALSE(h);
        EXPECT_EQ(GroupCount("f"), 0);
    }
    Engine::Time::SetScale(1);
}

TEST_F(SoundsTest, PauseResumeAndProtectedSounds) {
    SoundHandle h = mgr->PlaySound(Group("p", SoundType::Scene_SFX, {one}, true, 1, 0.8f), false);
    ASSERT_TRUE(h);
    // The sound counts as paused after the fade has run, and the fade leaves its source at volume
    // 0. That is why resuming must also restore the volume.
    h.Pause(0.25f);
    RunFor(0.5);
    EXPECT_TRUE(h->isPaused);
    EXPECT_TRUE(h->source.IsPaused());
    EXPECT_NEAR(h->source.Volume(), 0.0f, 1e-6f);
    h.UnPause();
    EXPECT_TRUE(h->source.IsPlaying());
    EXPECT_NEAR(h->source.Volume(), 0.8f, 1e-6f);  // back at its volume, not silent

    // While this flag is set, Stop and Pause are both ignored, with or without a fade. The
    // one-second wait would expose a half-second fade that had started anyway.
    h->dontInterrupt = true;
    h.Stop(0.5f);
    h.Pause(0);
    RunFor(1);
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->isPlaying);
    // The flag has to be cleared first, or this stop would be ignored as well.
    h->dontInterrupt = false;
    h.Stop(0);
    EXPECT_FALSE(h);
}

TEST_F(SoundsTest, StopAndPauseByFamily) {
    // The three sounds loop and use different clips, so they neither end by themselves nor run
    // into a clip limit. Whatever ends them is one of the calls below.
    SoundHandle music = mgr->PlaySound(Group("m", SoundType::Music, {one}, true), false);
    SoundHandle fx = mgr->PlaySound(Group("x", SoundType::Scene_SFX, {other}, true), false);
    SoundHandle voice = mgr->PlaySound(Group("v", SoundType::Scene_Voice, {half}, true), false);
    mgr->StopSound(MixerType::SFX, 0.5f);  // does nothing, whatever the fade
    // Runs past the half-second fade, so a sound that had begun to fade out would be gone by the
    // next check.
    RunFor(0.6);
    EXPECT_TRUE(music && fx && voice);

    mgr->PauseSound(MixerType::Voice, 0);
    EXPECT_TRUE(voice->isPaused);
    EXPECT_FALSE(fx->isPaused);
    EXPECT_FALSE(music->isPaused);
    mgr->UnPauseSound(MixerType::Voice);
    EXPECT_TRUE(voice->isPlaying);

    // The game's pause holds the world and the music; the interface's own sounds (the click and
    // the pop of the settings that pause it) play on.
    SoundHandle click = mgr->PlaySound(Group("ui", SoundType::UI_SFX, {one}, true), false);
    // The pause is chosen by sound type, not by mixer: fx and click both belong to the effects
    // family, yet only fx is held.
    mgr->PauseAllSound(0);
    EXPECT_TRUE(music->isPaused && fx->isPaused && voice->isPaused);
    EXPECT_TRUE(click && click->isPlaying);
    mgr->UnPauseAllSound();
    EXPECT_TRUE(music->isPlaying && fx->isPlaying && voice->isPlaying);
    click.Stop(0);

    mgr->StopSound(MixerType::Music, 0);
    EXPECT_FALSE(music);
    // Unlike StopSound for the effects family, this call does end fx. It also has to return the
    // scene voice's count, which is checked below.
    mgr->StopAllSound(0);
    EXPECT_FALSE(fx);
    EXPECT_FALSE(voice);
    EXPECT_EQ(mgr->soundPool.ActiveCount(), 0u);
    EXPECT_EQ(SoundManager::_combatVoiceCount, 0);
    EXPECT_THROW(mgr->GetMixer(static_cast<SoundType>(9)), std::out_of_range);
    // One value lies above the enum and one below it, so a check of the upper bound alone would
    // not be enough. PlaySound must reject the mixer even when the sound name is valid.
    for (MixerType bad : {static_cast<MixerType>(7), static_cast<MixerType>(-1)}) {
        EXPECT_THROW(mgr->StopSound(bad, 0), std::out_of_range);
        EXPECT_THROW(mgr->PauseSound(bad, 0), std::out_of_range);
        EXPECT_THROW(mgr->UnPauseSound(bad), std::out_of_range);
        EXPECT_THROW(mgr->PlaySound(SoundName::SFX_ui_click, bad, false), std::out_of_range);
    }
}

TEST_F(SoundsTest, ServiceIsSingleAndFadesItsOwnSource) {
    // Held through a handle because the node is expected to be destroyed during the next frame. A
    // raw pointer could not be tested after that.
    Engine::Handle<Engine::Node> second = Engine::Clone(*Engine::Templates::Get(SoundManager::kTemplatePath), nullptr);
    app.Step();
    EXPECT_FALSE(second);  // a second copy destroys itself
    EXPECT_EQ(SoundManager::Instance(), mgr);
    EXPECT_TRUE(mgr->GetNode().IsPersistent());
    EXPECT_EQ(mgr->GetNode().Name(), "[SoundManager]");

    // This source belongs to the service itself and is not a pooled sound, so the test sets its
    // clip, loop and volume directly.
    Engine::SoundSource& src = mgr->MusicAudioSource();
    src.SetClip(one);
    src.SetLoop(true);
    src.SetVolume(0.6f);
    src.Play();
    // FadeOutMusic is a routine and advances with the frames once started. Halfway through, the
    // volume is 0.6 * 0.5 = 0.3; at the end it stops the source before putting the volume back, so
    // the restored level is not heard.
    Engine::StartRoutine(*mgr, mgr->FadeOutMusic(0.5f));
    RunFor(0.25);
    EXPECT_NEAR(src.Volume(), 0.3f, 0.03f);
    RunFor(0.3);
    EXPECT_FALSE(src.IsPlaying());
    EXPECT_FLOAT_EQ(src.Volume(), 0.6f);  // restored for the next use
}

// ---- pooling and handles ----------------------------------------------------------------------

TEST_F(SoundsTest, RecycledSoundIsReusedAndOldHandlesGoStale) {
    SoundGroup g = Group("h", SoundType::Scene_SFX, {half});
    SoundHandle old = mgr->PlaySound(g, false);
    ASSERT_TRUE(old);
    // Kept to compare addresses. The pool keeps the object after the play ends, so it is the
    // handle that goes stale, not the object.
    Sound* object = old.Get();
    RunFor(0.6);  // half a second, then it recycles itself
    EXPECT_FALSE(old);
    EXPECT_EQ(mgr->soundPool.IdleCount(), 1u);

    SoundHandle next = mgr->PlaySound(Group("n", SoundType::Scene_SFX, {one}), false);
    ASSERT_TRUE(next);
    EXPECT_EQ(next.Get(), object);  // the oldest idle object plays again
    old.Stop(0);                    // through the finished play: nothing happens
    old.Pause(0);
    EXPECT_TRUE(next);
    EXPECT_TRUE(next->isPlaying);
    // The object is the same for both handles, so the play id is what tells a finished play from
    // the current one.
    EXPECT_NE(old.PlayId(), next.PlayId());
}

TEST_F(SoundsTest, QueueGroupPlaysItsEntriesAndItsRoutineLetsGoOfAReusedSound) {
    SoundGroup q = Group("q", SoundType::Scene_SFX, {half, one});
    q.playType = PlayType::Queue;
    SoundHandle h = mgr->PlaySound(q, false);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->clip(), half);
    // 35 frames are about 0.547 seconds, just past the first entry. The same sound object moves on
    // to the next clip, so the handle stays valid.
    RunFor(0.55);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->clip(), one);
    EXPECT_EQ(ClipCount(half), 1);  // the counted clip is the first entry
    // Brings the total to 99 frames, about 1.547 seconds, past the 1.5 seconds of both entries
    // together.
    RunFor(1.0);
    EXPECT_FALSE(h);                // stopped after the last entry
    EXPECT_EQ(ClipCount(half) + ClipCount(one) + GroupCount("q"), 0);

    // Stopped early, its object reused by another play: the queue must not touch that play.
    SoundHandle h2 = mgr->PlaySound(q, false);
    Sound* obj = h2.Get();
    // Stops during the first entry, while the queue's routine still has its step to the second
    // entry ahead of it.
    h2.Stop(0);
    SoundHandle loop = mgr->PlaySound(Group("l", SoundType::Scene_SFX, {other}, true), false);
    ASSERT_EQ(loop.Get(), obj);
    // Passes the half-second mark at which the old queue would have switched to its second clip. A
    // routine that looked at the object alone and not at the play would replace the loop's clip
    // here.
    RunFor(1.0);
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->clip(), other);
}

TEST_F(SoundsTest, SoundsLiveOnThroughASceneChange) {
    // Both scenes create a main camera and nothing for sound, so a sound that survives the change
    // must belong to the service.
    Engine::Scenes::Register("SoundTestA", [] { Engine::Camera::CreateMain(); });
    Engine::Scenes::Register("SoundTestB", [] { Engine::Camera::CreateMain(); });
    ASSERT_TRUE(Engine::Scenes::LoadNow("SoundTestA"));
    app.Step();
    SoundHandle dialogue = mgr->PlaySound(Group("d", SoundType::UI_Voice, {one}), false);
    ASSERT_TRUE(dialogue);
    RunFor(0.25);
    ASSERT_TRUE(Engine::Scenes::LoadNow("SoundTestB"));
    RunFor(0.5);
    ASSERT_TRUE(dialogue);  // the service and its sounds are not part of a scene
    EXPECT_TRUE(dialogue->source.IsPlaying());
    // 16, 32 and 26 frames make about 1.16 seconds in total, past the clip's end. The scene change
    // must neither restart the sound nor leave it in its slot.
    RunFor(0.4);
    EXPECT_FALSE(dialogue);  // and it still recycles itself at its end
    EXPECT_EQ(GroupCount("d"), 0);
    EXPECT_EQ(SoundManager::Instance(), mgr);
}

// ---- data -------------------------------------------------------------------------------------

TEST(SoundGroupData, IdsStayAndLaterMappingsWin) {
    SoundGroup g;
    // This group was never given an id, yet it reports one, and repeated calls and clones must
    // agree on it because the counters are keyed by it.
    std::string id = g.UniqueId();
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(g.UniqueId(), id);
    EXPECT_EQ(g.Clone().UniqueId(), id);

    SoundData d;
    SoundGroup first, second;
    first.uniqueId = "first";
    second.uniqueId = "second";
    d.soundsMappings.push_back({SoundName::SFX_card_fly, first});
    d.soundsMappings.push_back({SoundName::SFX_card_fly, second});
    // Builds the lookup that GetSoundList reads. Mappings are entered in order, so a duplicate
    // name replaces the earlier group; a name without a mapping gives null.
    d.Initialize();
    ASSERT_NE(d.GetSoundList(SoundName::SFX_card_fly), nullptr);
    EXPECT_EQ(d.GetSoundList(SoundName::SFX_card_fly)->uniqueId, "second");
    EXPECT_EQ(d.GetSoundList(SoundName::SFX_door_open), nullptr);

    // A group field may name a library group instead of spelling it out.
    Engine::LogCapture log;
    // Here the values are plain strings where a group object would normally stand. An unknown id
    // leaves the group without audios and logs the document's path with the id.
    nlohmann::json j = {{"byId", "Fx_levelup"}, {"unknown", "Fx_not_a_group"}};
    Engine::JsonDocument doc("SO/Test/parts.json", j);
    SoundGroup byId, unknown;
    SoundGroup::FromJson(doc.Root()["byId"], byId);
    EXPECT_EQ(byId.uniqueId, "Fx_levelup");
    EXPECT_EQ(byId.soundType, SoundType::Scene_SFX);
    ASSERT_EQ(byId.audios.size(), 1u);
    EXPECT_NE(byId.audios[0].clip, nullptr);
    SoundGroup::FromJson(doc.Root()["unknown"], unknown);
    EXPECT_TRUE(unknown.audios.empty());
    EXPECT_TRUE(log.Contains("SO/Test/parts.json"));
    EXPECT_TRUE(log.Contains("Fx_not_a_group"));

    // A scene voice cannot be a queue: on a change of type the play type falls back to picking one
    // entry.
    g.soundType = SoundType::Scene_Voice;
    g.playType = PlayType::Queue;
    g.OnSoundTypeChange();
    EXPECT_EQ(g.playType, PlayType::RandomOne);
}

TEST_F(SoundsTest, UnplayableGroupsGiveNothing) {
    Engine::LogCapture log;
    EXPECT_FALSE(SoundManager::ValidateSoundGroup(nullptr));
    SoundGroup empty = Group("e", SoundType::UI_SFX, {});
    EXPECT_FALSE(mgr->PlaySound(empty, false));
    // One null entry makes the whole group unplayable, even though its other clip is good.
    SoundGroup hole = Group("hole", SoundType::UI_SFX, {one, nullptr});
    EXPECT_FALSE(mgr->PlaySound(hole, false));
    EXPECT_TRUE(log.Contains("音频组 hole 有效音频为空"));
    // The clip is fine here, so the refusal comes from the type alone, and it must not leave a
    // count behind.
    SoundGroup typeless = Group("t", SoundType::Null, {one});
    EXPECT_FALSE(mgr->PlaySound(typeless, false));
    EXPECT_TRUE(log.Contains("语音类型错误: 0"));
    EXPECT_EQ(GroupCount("t"), 0);
    EXPECT_FALSE(mgr->PlaySound(SoundName::SFX_card_fly, MixerType::Music, false));  // not in that set
    EXPECT_FALSE(mgr->PlaySound("no_such_group", false));
    EXPECT_EQ(mgr->soundPool.ActiveCount(), 0u);
}

TEST(SoundGroupData, BrokenDataNamesFileAndFieldAndKeepsTheRest) {
    Engine::LogCapture log;
    // Three kinds of damage: an unknown name drops its mapping, unreadable fields fall back to
    // neutral values while the good loop field is kept, and a probability of 1.5 is clamped to 1.
    // Indexes in the messages are positions in the file, so they still count the dropped entry.
    nlohmann::json j = {{"soundsMappings",
                         {{{"name", 99999}, {"sounds", {{"soundType", 1}}}},
                          {{"name", 2}, {"sounds", {{"soundType", 9}, {"probability", "often"}, {"loop", true}}}},
                          {{"name", 5}, {"sounds", {{"soundType", 1}, {"probability", 1.5}}}}}}};
    Engine::JsonDocument doc("SO/Sounds/Broken.json", j);
    SoundData d;
    SoundData::FromJson(doc.Root(), d);
    d.Initialize();
    EXPECT_TRUE(log.Contains("SO/Sounds/Broken.json"));
    EXPECT_TRUE(log.Contains("soundsMappings[0].name"));
    EXPECT_TRUE(log.Contains("soundsMappings[1].sounds.soundType"));
    EXPECT_TRUE(log.Contains("soundsMappings[1].sounds.probability"));
    EXPECT_TRUE(log.Contains("soundsMappings[2].sounds.probability"));
    ASSERT_NE(d.GetSoundList(SoundName::SFX_card_fly), nullptr);
    const SoundGroup& g = *d.GetSoundList(SoundName::SFX_card_fly);
    EXPECT_EQ(g.soundType, SoundType::Null);  // neutral: it will not play
    EXPECT_FLOAT_EQ(g.probability, 1.0f);
    EXPECT_TRUE(g.loop);
    EXPECT_EQ(d.soundsMappings.size(), 2u);
    EXPECT_FLOAT_EQ(d.GetSoundList(SoundName::SFX_pop_in)->probability, 1.0f);  // clamped into 0..1
}

TEST_F(SoundsTest, MissingClipFileGivesOneWarningAndSilence) {
    // Clears remembered load failures, since the test expects exactly one fresh warning for this
    // clip.
    Engine::Clips::ForgetFailures();
    Engine::LogCapture log;
    nlohmann::json j = {{"groups", {{{"uniqueId", "ghost"}, {"soundType", 5},
                                      {"audios", {{{"clip", "SFX_not_recorded_anywhere"}, {"volume", 1}}}}}}}};
    Engine::JsonDocument doc("SO/Sounds/test.json", j);
    SoundGroupLibrary lib;
    SoundGroupLibrary::FromJson(doc.Root(), lib);
    ASSERT_NE(lib.Find("ghost"), nullptr);
    // Counted before the play below, so the one warning comes from loading the data.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("SFX_not_recorded_anywhere"));
    EXPECT_FALSE(mgr->PlaySound(*lib.Find("ghost"), false));
    EXPECT_EQ(Engine::Audio::PlayingCount(), 0u);
}

TEST_F(SoundsTest, AuthoredDataSetsAreCompleteAndPlayable) {
    Engine::LogCapture log;
    struct Name { SoundName name; MixerType type; };
    const Name names[] = {
        {SoundName::SFX_card_selected, MixerType::SFX}, {SoundName::SFX_card_cancel, MixerType::SFX},
        {SoundName::SFX_card_fly, MixerType::SFX}, {SoundName::SFX_cell_click, MixerType::SFX},
        {SoundName::SFX_ui_click, MixerType::SFX}, {SoundName::SFX_pop_in, MixerType::SFX},
        {SoundName::SFX_pop_out, MixerType::SFX}, {SoundName::SFX_ui_enter_portal, MixerType::SFX},
        {SoundName::SFX_ui_click_2, MixerType::SFX}, {SoundName::SFX_mouse_hover, MixerType::SFX},
        {SoundName::SFX_mouse_exit, MixerType::SFX}, {SoundName::SFX_door_open, MixerType::SFX},
        {SoundName::SFX_door_close, MixerType::SFX}, {SoundName::SFX_step_run_dirty, MixerType::SFX},
        {SoundName::SFX_step_walk_dirty, MixerType::SFX}, {SoundName::SFX_gas_explosion_short, MixerType::SFX},
        {SoundName::SFX_fall_ground, MixerType::SFX}, {SoundName::Music_lounge_room, MixerType::Music},
        {SoundName::Music_garden_theme, MixerType::Music}, {SoundName::Music_crime_death, MixerType::Music},
        {SoundName::Voice_RoomHostGuestDialogue_0, MixerType::Voice},
        {SoundName::Voice_RoomHostGuestDialogue_1, MixerType::Voice},
    };
    for (const Name& n : names) {
        SoundHandle h = mgr->PlaySound(n.name, n.type, false);
        EXPECT_TRUE(h) << int(n.name);
        // Stopping after each name keeps one play from lowering, refusing or replacing the next.
        mgr->StopAllSound(0);
    }
    // The step sound must loop because it lasts as long as the walking does, not as long as its
    // clip.
    EXPECT_TRUE(mgr->PlaySound(SoundName::SFX_step_run_dirty, MixerType::SFX, false)->soundGroup.loop);
    mgr->StopAllSound(0);

    // Every voice group a definition record names is in the library, with its authored kind.
    const char* chars[] = {"Baker_A1", "Lobber_A1", "Bard_A1", "Gambler_A1", "Raptor_A1",
                           "Swordsman_E1", "Cheems_E1", "BuffDoge_E1"};
    for (const char* c : chars)
        for (const char* line : {"idle", "attack", "hurt", "death", "guide"}) {
            // Eight characters with five lines each give 40 ids, such as Voice_Baker_A1_idle.
            std::string id = std::string("Voice_") + c + "_" + line;
            const SoundGroup* g = mgr->FindGroup(id);
            ASSERT_NE(g, nullptr) << id;
            EXPECT_TRUE(SoundManager::ValidateSoundGroup(g)) << id;
            EXPECT_EQ(g->soundType, std::string(line) == "guide" ? SoundType::UI_Voice : SoundType::Scene_Voice) << id;
        }
    const SoundGroup* guitar = mgr->FindGroup("SFX_Bard_A1_guitar");
    ASSERT_NE(guitar, nullptr);
    EXPECT_TRUE(guitar->loop);
    EXPECT_EQ(guitar->soundType, SoundType::Scene_SFX);
    // The capture has been open since the start of the test, so a warning from any of the plays or
    // lookups above fails it too.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}

}  // namespace
