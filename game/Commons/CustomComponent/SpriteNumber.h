#pragma once
// A short text (a count) drawn in the scene with one sprite per character, over a character's
// head: the glyph of a character c is the sprite named c + `glyphSuffix` ("7_bean_digit",
// "万_bean_digit"). Characters are whole UTF-8 code points. A character without a glyph leaves its
// place empty; the following glyphs keep their places.
#include <string>
#include <string_view>
#include <vector>

#include "UI/Components/HorizontalAlignment.h"
#include "core/Core.h"
#include "render/SpriteDrawable.h"

namespace Commons::CustomComponent {

class SpriteNumber : public Engine::Component {
    BF_COMPONENT(SpriteNumber)
public:
    std::string glyphSuffix = "_bean_digit";
    int maxDigits = 2;    // most characters shown; also the number of digit objects made
    float size = 1;       // scale of every glyph
    float spacing = 0.5f; // extra gap between glyphs, in tenths of `size`
    UI::Components::HorizontalAlignment alignment = UI::Components::HorizontalAlignment::Center;
    Engine::Color color = Engine::Color::White();
    std::string sortingLayer = "Character";
    int sortingOrder = 50;

    const std::string& Number() const { return _number; }
    // Cut to `maxDigits` characters.
    void Number(std::string_view value);
    // The glyphs shown, in order (empty entries for characters without a glyph).
    std::vector<std::string> ShownGlyphs() const;

    void OnCreate() override;

private:
    void PrecreateDigitObjects();
    void UpdateDisplay();

    std::string _number;
    float _charWidth = 0;
    std::vector<Engine::Handle<Engine::SpriteDrawable>> _precreatedRenderers;
};

}  // namespace Commons::CustomComponent
