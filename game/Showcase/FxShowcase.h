#pragma once
// A scene of the authored particle effects replaying around the test character, one of them
// mirrored, under a graded camera (vignette, bloom, a slow warm/cool swing):
// `breadfront --scene FxShowcase`.

namespace Showcase {

class FxShowcase {
public:
    static constexpr const char* kSceneName = "FxShowcase";
    static void Register();
    static void Build();
};

}  // namespace Showcase
