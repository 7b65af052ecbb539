/*
 * Maps layer names to bit positions through one table of 32 strings, where an empty string marks a
 * free slot. Register fills the lowest free slot and nothing clears it again, so an index stays
 * valid once given. Mask looks names up through Index and never registers them.
 */
#include "core/Layers.h"

#include <array>
#include <string>

#include "log/Log.h"

namespace Engine::Layers {
namespace {
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        return n;
    }();
    return names;
}
}  // namespace

int Register(std::string_view name) {
    if (name.empty()) {
        Log::Error("Layers::Register: empty layer name");
        return -1;
    }
    auto& n = Names();
    for (int i = 0; i < 32; ++i)
        if (n[size_t(i)] == name) return i;
    for (int i = 0; i < 32; ++i)
        if (n[size_t(i)].empty()) {
            n[size_t(i)] = std::string(name);
            return i;
        }
    Log::Error("Layers::Register('{}'): all 32 layers are taken", name);
    return -1;
}

int Index(std::string_view name) {
    auto& n = Names();
    // Without the empty check, an empty name would match the first free slot.
    for (int i = 0; i < 32; ++i)
        if (!name.empty() && n[size_t(i)] == name) return i;
    return -1;
}

const char* Name(int index) {
    if (index < 0 || index >= 32) return "";
    return Names()[size_t(index)].c_str();
}

uint32_t Mask(std::initializer_list<std::string_view> names) {
    uint32_t m = 0;
    for (auto name : names) {
        int i = Index(name);
        if (i < 0) {
            Log::Error("Layers::Mask: unknown layer '{}'", name);
            continue;
        }
        // Indices 0 and 3 give 1 | 8 = 9.
        m |= 1u << i;
    }
    return m;
}
}  // namespace Engine::Layers
