#pragma once
// GLSL ES 3.00 sources of the built-in shaders. One vertex shader serves both vertex formats: the
// attribute slots are position, colour, uv0 (vec4; world vertices give xy), uv1 and uv2/tangent.
#include <string>

namespace Engine::ShaderSources {
const std::string& Vertex();
const std::string& Sprite();
const std::string& Gray();
const std::string& Fill();
// Outline shaders: copies marked by uv1.x = 1 draw the texture's coverage in the outline colour.
std::string Outline(const char* colorProp, bool withFill);
const std::string& Text();
// Text with an outline: glyph coverage is the red channel of the page.
const std::string& TextOutline();
// Outline drawn in the margin of a grown mesh: the texture shows only inside the rectangle
// (min uv, max uv) and the outline colour where a neighbour within the width is covered.
// Interface: rectangle in uv1.xy / uv2.xy, width "_OutlineWidth" (pixels), colour "_OutlineColor".
const std::string& InterfaceOutlineEx();
// World sprites: width in uv1.x (sprite pixels), rectangle in the tangent (u min, v min, u max,
// v max), colour "_OutlineColor" (white when unset).
const std::string& SpriteOutlineEx();
const std::string& Shadow();
}  // namespace Engine::ShaderSources
