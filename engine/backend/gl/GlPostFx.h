#pragma once
// The post-processing chain on the GL device: depth-of-field blur, bloom (threshold, a 4-level
// down/up chain blended by scatter) and one composite pass, from the offscreen world image into
// the frame. Reads PostFxFrame::Current(); does nothing when it lists no pass.
#include <cstdint>

namespace Engine::GlPostFx {
// True when it drew the world into `frameFbo`; false leaves the plain copy to the caller.
bool Composite(uint32_t worldTexture, uint32_t frameFbo, int width, int height);
// Frees its programs and targets (the device is going away).
void Release();
}  // namespace Engine::GlPostFx
