#pragma once
// Named node layers (0..31) and masks built from them. Layer 0 is "Default".
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace Engine::Layers {
// Gives the layer its index: the existing one if the name is known, else the next free index.
// Returns -1 (with an error log) when all 32 are taken.
int Register(std::string_view name);
int Index(std::string_view name);  // -1 when unknown
const char* Name(int index);       // "" when unused or out of range
// Bit i set for each known name; an unknown name is logged and adds nothing.
uint32_t Mask(std::initializer_list<std::string_view> names);
constexpr uint32_t All = 0xFFFFFFFFu;
}  // namespace Engine::Layers
