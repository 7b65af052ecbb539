#pragma once
// Scenes: registration by name, asynchronous loading with held-back activation, teardown of the
// old scene, and the main camera of the current scene. Roots made persistent survive loads.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Camera;

namespace Detail {
struct SceneLoadState;
}

// The progress of one BeginLoad. Copies share the same load.
class SceneLoad {
public:
    SceneLoad() = default;  // a failed load
    bool Failed() const;
    // 0 at the start, up to 0.9 while the preload list loads (over at least one frame), held at
    // 0.9 until Commit(); 1 once the new scene is active.
    float Progress() const;
    // Allows activation: it happens at the end of the frame in which preloading is complete.
    void Commit();
    bool Done() const;
    const std::string& Name() const;

private:
    friend struct ScenesAccess;
    explicit SceneLoad(std::shared_ptr<Detail::SceneLoadState> s) : _s(std::move(s)) {}
    std::shared_ptr<Detail::SceneLoadState> _s;
};

// Registers a scene from any source file of the game or engine at program start; the executable
// links its libraries whole, so nothing needs to call into that file:
//   BF_REGISTER_SCENE("UiShowcase", &BuildShowcase);
#define BF_SCENE_CAT2(a, b) a##b
#define BF_SCENE_CAT(a, b) BF_SCENE_CAT2(a, b)
#define BF_REGISTER_SCENE(name, ...)                                                   \
    [[maybe_unused]] static const bool BF_SCENE_CAT(bfSceneRegistered_, __LINE__) =   \
        (::Engine::Scenes::Register(name, __VA_ARGS__), true)

namespace Scenes {
using Builder = std::function<void()>;
// Registering a name again replaces its builder and preload list.
void Register(std::string name, Builder builder, std::vector<std::string> preloadList = {});
bool IsRegistered(const std::string& name);

const std::string& Current();  // "" before the first scene
// True while the old scene's OnDestroying hooks run and its memory is freed, and while the whole
// world goes down at exit (App::ResetAll).
bool IsTearingDown();
void SetWorldTearingDown(bool tearingDown);  // App::ResetAll's teardown, nobody else

// Unknown name: fails at once with an error log. A second load while one is pending: refused
// with a warning (the returned load reads Failed()); the pending one goes on.
SceneLoad BeginLoad(const std::string& name);
// Tears down and builds synchronously, for program start and tests, between frames only (inside a
// frame it is refused with an error log: objects could vanish under a running pass).
bool LoadNow(const std::string& name);

// Preloading asks this for each item of a scene's preload list (the assets layer installs it).
// Without a handler the items count as loaded.
void SetPreloadHandler(std::function<void(const std::string& item)> handler);
constexpr int kPreloadItemsPerFrame = 4;

// The main camera of the current scene (the first camera activated with isMain), or null.
Camera* MainCamera();
void SetMainCamera(Camera* camera);
}  // namespace Scenes
}  // namespace Engine
