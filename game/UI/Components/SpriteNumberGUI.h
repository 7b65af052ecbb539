#pragma once
// A short text (a number) drawn on the interface with one sprite per character, taken from the
// sprite atlas: everything it draws shares the atlas with the pictures around it, so a card with
// its price draws in one batch, where a glyph-page text would split it.
//
// The glyph of a character c is the sprite named `glyphPrefix` + c ("card_digit_7"). A character
// without a glyph leaves its place empty; the following glyphs keep their places.
#include <string>
#include <string_view>
#include <vector>

#include "UI/Components/HorizontalAlignment.h"
#include "core/Core.h"
#include "render/Material.h"

namespace Engine::Ui {
class Image;
}

namespace UI::Components {

class SpriteNumberGUI : public Engine::Component {
    BF_COMPONENT(SpriteNumberGUI)
public:
    std::string glyphPrefix = "card_digit_";
    int maxDigits = 4;      // most characters shown; also the number of glyph images made
    float size = 1;         // scale of every glyph (1: the sprite's own size in canvas units)
    float spacing = 0.5f;   // extra gap between glyphs, in tenths of `size`
    HorizontalAlignment alignment = HorizontalAlignment::Center;

    const std::string& Number() const { return _number; }
    // Cut to `maxDigits` characters.
    void SetNumber(std::string_view value);
    Engine::Color GetColor() const { return _color; }
    void SetColor(Engine::Color c);

    // The glyph images, made on creation (named "Digit_{i}").
    const std::vector<Engine::Handle<Engine::Ui::Image>>& Glyphs() const { return _precreatedRenderers; }
    float CharWidth() const { return _charWidth; }

    void OnCreate() override;

private:
    void CalculateCharWidth();
    void PrecreateDigitObjects();
    void UpdateDisplay();

    std::string _number;
    Engine::Color _color = Engine::Color::White();
    float _charWidth = 0;
    std::vector<Engine::Handle<Engine::Ui::Image>> _precreatedRenderers;
    std::string _nameBuffer;
};

}  // namespace UI::Components
