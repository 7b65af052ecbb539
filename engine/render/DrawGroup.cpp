/*
 * Sets a group's sort keys: it starts on "Background", and a copy keeps layer and order but takes
 * its own creation number.
 */
#include "render/DrawGroup.h"

#include "render/DrawLayers.h"
#include "render/Renderer.h"

namespace Engine {

DrawGroup::DrawGroup() : _layer(DrawLayers::Find("Background")), _creation(Render::NextCreationOrder()) {}

DrawGroup::DrawGroup(const DrawGroup& o)
    : Component(o), order(o.order), _layer(o._layer), _creation(Render::NextCreationOrder()) {}

void DrawGroup::SetLayer(std::string_view name) { _layer = DrawLayers::Index(name); }

}  // namespace Engine
