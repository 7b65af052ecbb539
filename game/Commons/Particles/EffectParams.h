#pragma once
// How one play of a named effect is placed. Every field's zero value leaves the template's own
// setting (a pooled instance is put back to the template's settings before each play, so "leave"
// never means "keep the last play's").
#include <string>

#include "core/Core.h"

namespace Commons::Particles {

struct EffectParams {
    // The effect keeps its offset to this node while it plays; none: it stays where it was placed.
    Engine::Node* followTarget = nullptr;
    // Uniform scale; 0 keeps the template's.
    float scale = 0;
    // -1 mirrors the effect horizontally (depth-axis scale -1); any other value leaves it.
    int direction = 0;
    // Draw layer of the effect's sorting group ("Character", "Shadow", ...); empty keeps the template's.
    std::string sortingLayerName;
    // Order within the layer; 0 keeps the template's.
    int sortingOrder = 0;
};

}  // namespace Commons::Particles
