/*
 * Keeps a colour texture and its framebuffer at a requested size, reallocating only when that size
 * changes.
 */
#include "backend/gl/GlTarget.h"

#include <algorithm>

#include "log/Log.h"

namespace Engine {

void GlTarget::Ensure(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (fbo && w == width && h == height) return;
    Free();
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // There is one mip level, so the filter must not ask for mipmaps; clamping stops blur taps
    // from wrapping to the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("离屏渲染目标 {}x{} 不完整", width, height);
    // Stored even for an incomplete target, so the error is not logged again until the size
    // changes.
    w = width;
    h = height;
}

// Resetting the fields makes a second call harmless.
void GlTarget::Free() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (tex) glDeleteTextures(1, &tex);
    *this = {};
}

}  // namespace Engine
