#pragma once
// The OpenGL ES 3.0 render device. Every GL call of the engine lives in this folder.
#include <memory>

#include "render/Renderer.h"

namespace Engine::GlBackend {
// A device for the GL context current on this thread (null when the context is not ES 3.0 capable).
std::unique_ptr<RenderDevice> CreateDevice();
// Hooks the device to the window's context (installed when the context appears, dropped when it
// goes) and the --screenshot handler to the renderer. Idempotent.
void Install();
}  // namespace Engine::GlBackend
