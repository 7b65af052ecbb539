#pragma once
// Shader programs for the GL device and the post-processing chain: one compile-and-link path, so
// every failure is logged the same way, and the full-screen triangle both draw with.
#include <GLES3/gl3.h>

#include <string_view>

namespace Engine::GlProgram {

// Vertex shader of a full-screen triangle (draw 3 vertices from an empty vertex array); passes
// the screen's 0..1 coordinates on as v_uv.
extern const char* const kFullscreenVertex;

// Compiles both stages and links them. 0 on failure, logged with `name` and the driver's message.
GLuint Build(const char* vertexSource, const char* fragmentSource, std::string_view name);

}  // namespace Engine::GlProgram
