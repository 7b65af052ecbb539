#include "render/AssetBytes.h"

#include "assets/Assets.h"

namespace Engine::RenderFiles {
// Absolute paths (the build's rasterised art, system fonts) are read as they are; relative ones
// are under the assets folder.
std::optional<std::vector<uint8_t>> Read(std::string_view path) { return Assets::ReadFile(path); }
}  // namespace Engine::RenderFiles
