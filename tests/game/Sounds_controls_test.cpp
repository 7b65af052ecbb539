// Click and toggle sounds on interface controls.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Commons/CustomComponent/SoundButton.h"
#include "Commons/CustomComponent/SoundToggle.h"
#include "Commons/Sounds/Sound.h"
#include "Commons/Sounds/SoundManager.h"
#include "app/TestApp.h"
#include "audio/Clip.h"
#include "audio/Clips.h"
#include "random/Random.h"

using namespace Commons::Sounds;
using Commons::CustomComponent::SoundButton;
using Commons::CustomComponent::SoundToggle;

namespace {

// The returned pointer is what the test compares later, so each clip needs a name of its own to be
// told apart.
const Engine::Clip* Clip(const char* name) {
    std::vector<int16_t> s(4000, 1000);
    return Engine::Clips::Add(std::make_shared<Engine::Clip>(name, 8000, 1, std::move(s)));
}

// With a single clip in the group there is nothing to choose between, so `probability` alone
// decides whether a sound is heard.
SoundGroup Group(const char* id, const Engine::Clip* c, float probability = 1) {
    SoundGroup g;
    g.uniqueId = id;
    g.soundType = SoundType::UI_SFX;
    g.probability = probability;
    g.audios.push_back({c, 1});
    return g;
}

TEST(SoundControls, ButtonsAndTogglesPlayTheirSounds) {
    Engine::TestApp app;
    SoundManager::Install();
    SoundManager::Initialize();
    SoundManager* mgr = SoundManager::Instance();
    ASSERT_NE(mgr, nullptr);
    const Engine::Clip *click = Clip("T_click"), *on = Clip("T_on"), *off = Clip("T_off");

    Engine::Node* root = Engine::Node::CreateRoot("Controls");
    Engine::Node* b = root->CreateChild("Button");
    auto* button = b->Add<Engine::Ui::Button>();
    b->Add<SoundButton>()->clickSound = Group("click", click);
    Engine::Node* t = root->CreateChild("Toggle");
    auto* toggle = t->Add<Engine::Ui::Toggle>();
    auto* st = t->Add<SoundToggle>();
    st->onSound = Group("on", on);
    st->offSound = Group("off", off, 0.5f);
    app.Step();  // listeners are added before the first frame

    // Counts active sounds by clip pointer. No frame is stepped between raising an event and
    // counting, so a sound that has just started is still in the pool.
    auto playing = [&](const Engine::Clip* c) {
        int n = 0;
        for (Sound* s : mgr->soundPool.Active()) n += s->clip() == c;
        return n;
    };
    button->OnClick.Raise();
    EXPECT_EQ(playing(click), 1);
    toggle->SetOn(true);
    EXPECT_EQ(playing(on), 1);
    // 0.9 lies above the group's 0.5, so nothing plays; the 0.1 installed below lies under it and
    // the sound starts.
    Engine::Random::Install([] { return 0.9f; });  // the off sound's chance check misses
    toggle->SetOn(false);
    EXPECT_EQ(playing(off), 0);
    Engine::Random::Install([] { return 0.1f; });
    // The toggle is off by now and goes on first, so that the next call is a real change to off.
    toggle->SetOn(true);
    toggle->SetOn(false);
    EXPECT_EQ(playing(off), 1);
    // The random source is shared, so the fixed one is not left behind for other tests.
    Engine::Random::Uninstall();
}

}  // namespace
