#pragma once
// The shared set of the world showcases: sky, a lawn strip with its edge, labels in the world.
#include <string>

#include "core/Core.h"

namespace Showcase {

class ShowcaseStage {
public:
    // Main camera of `halfHeight` world units and the lawn whose top edge is at `groundY`.
    static void Build(float halfHeight, float groundY);
    // A world text in the interface style (white with a dark outline feel), centred at pos.
    static Engine::Node* Label(const std::string& text, Engine::Vec3 pos, float size, Engine::Color color);
};

}  // namespace Showcase
