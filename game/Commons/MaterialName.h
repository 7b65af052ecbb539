#pragma once
// The shared materials the battle hands out by name (MaterialsData).
#include <optional>
#include <string_view>

namespace Commons {

enum class MaterialName : int {
    SpriteFillOutline = 0,  // fill and outline: the highlight buttons
    SpriteGray = 1,         // the grey of a card that cannot be paid
};

inline std::string_view MaterialNameText(MaterialName n) {
    switch (n) {
        case MaterialName::SpriteFillOutline: return "SpriteFillOutline";
        case MaterialName::SpriteGray: return "SpriteGray";
    }
    return "?";
}

inline std::optional<MaterialName> MaterialNameFromText(std::string_view text) {
    for (MaterialName n : {MaterialName::SpriteFillOutline, MaterialName::SpriteGray})
        if (MaterialNameText(n) == text) return n;
    return std::nullopt;
}

}  // namespace Commons
