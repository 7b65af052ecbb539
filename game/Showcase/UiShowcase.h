#pragma once
// A scene with one of every interface widget, in the game's look, for checking the interface by
// eye and by screenshot: `breadfront --scene UiShowcase`.

namespace Showcase {

class UiShowcase {
public:
    static constexpr const char* kSceneName = "UiShowcase";
    // Registers the scene with the scene system (idempotent).
    static void Register();
    // The scene builder.
    static void Build();
};

}  // namespace Showcase
