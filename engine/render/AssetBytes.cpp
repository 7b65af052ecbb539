#include "render/AssetBytes.h"

#include <fstream>
#include <iterator>
#include <string>

namespace Engine::RenderFiles {
std::optional<std::vector<uint8_t>> Read(std::string_view path) {
    std::ifstream in(std::string(path), std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace Engine::RenderFiles
