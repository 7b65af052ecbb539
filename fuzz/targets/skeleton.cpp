// Skeleton files: parsed, then every animation (up to a few) played, mixed into the next, posed and
// measured, the way a character uses its skeleton, so a file that parses but breaks at play time
// (a bone index, a key order, a zero duration) is caught too.
#include <algorithm>
#include <memory>
#include <string_view>

#include "FuzzSupport.h"
#include "skeleton/AnimationState.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonPose.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (Fuzz::Quiet(), true);
    (void)ready;
    auto skeleton = Engine::SkeletonData::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
    if (!skeleton) return 0;
    Engine::SkeletonPose pose;
    pose.SetData(skeleton);
    pose.ToSetup();
    pose.Compute(1);
    auto state = std::make_shared<Engine::AnimationState>(skeleton);
    int events = 0;
    state->Events().Add([&](const std::string&, const Engine::EventPayload&) { ++events; });
    const size_t count = std::min<size_t>(skeleton->animations.size(), 8);
    for (size_t i = 0; i < count; ++i) {
        const std::string& name = skeleton->animations[i].name;
        state->Play(int(i % 4), name, i % 2 == 0);
        if (i + 1 < count) state->Queue(int(i % 4), skeleton->animations[i + 1].name, false, 0.05f);
        for (int step = 0; step < 6; ++step) {
            state->Update(step == 3 ? 0.5f : 1.0f / 30);
            state->Apply(pose);
            pose.Compute(step % 2 ? -1.0f : 1.0f);
        }
        (void)pose.Bounds();
    }
    state->FadeOutTrack(0, 0.1f);
    state->Update(0.2f);
    state->Apply(pose);
    pose.Compute(1);
    return 0;
}
