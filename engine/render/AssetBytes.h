#pragma once
// The renderer's one door to files: everything it reads (sprite index, PNGs, fonts) comes through
// here so a packaged build can serve the same paths.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Engine::RenderFiles {
std::optional<std::vector<uint8_t>> Read(std::string_view path);
}  // namespace Engine::RenderFiles
