#pragma once
// An offscreen colour target (RGBA8 texture + framebuffer) for the frame, the world and the
// post-processing chain.
#include <GLES3/gl3.h>

namespace Engine {

struct GlTarget {
    GLuint fbo = 0, tex = 0;
    int w = 0, h = 0;

    // (Re)creates the target at this size (at least 1 x 1); nothing when it already has it.
    void Ensure(int width, int height);
    void Free();
};

}  // namespace Engine
