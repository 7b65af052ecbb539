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
const std::string& Shadow();
}  // namespace Engine::ShaderSources
