#pragma once
// Every named particle effect replaying through the effects service at battle scale, each named
// under its spot; the level-up sparkles follow a walking test character and the sword flash is
// shown plain and mirrored. A graded camera (vignette, bloom, a slow warm/cool swing) keeps the
// post-processing in the picture: `breadfront --scene FxShowcase`.

namespace Showcase {

class FxShowcase {
public:
    static constexpr const char* kSceneName = "FxShowcase";
    static void Register();
    static void Build();
};

}  // namespace Showcase
