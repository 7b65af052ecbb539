#pragma once
// Engine-side entry points of the object model, used by the frame loop, scenes and the harness.
// Game code never includes this.
#include <cstddef>

namespace Engine {
class Node;
class Component;

struct CoreAccess {
    // Frame phases run by the app loop.
    static void FlushStarts();
    static void RunUpdates();
    static void RunPostUpdates();
    static void ProcessDestroys();

    // Scene teardown: OnDestroying for every node of the current scene (reverse creation order,
    // children before parents, handles empty right after each node's own hooks, no OnDeactivate),
    // then the memory is freed. Persistent roots and templates are untouched.
    static void TearDownSceneNodes();
    // Program reset: every node, persistent and template ones included, goes the same way.
    static void DestroyEverything();

    // True while App::Frame runs: freeing objects then could pull them out from under a pass.
    static bool InFrame();
    static void SetInFrame(bool inFrame);

    // Diagnostics for tests.
    static size_t LiveObjectCount();
    static size_t PendingDestroyCount();
};
}  // namespace Engine
