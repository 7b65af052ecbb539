#pragma once
// "RenderSmoke": a tiny scene that exercises the renderer end to end (layers and z order, an
// outlined sprite, a gray sprite, a fill flash, custom meshes, Chinese text). The screenshot test
// checks its pixels; the positions below are what it probes.
namespace Engine::RenderSmoke {
void Register();
}  // namespace Engine::RenderSmoke
