#pragma once
// A short number drawn in the world with one sprite per character (the Gambler's bean count): the
// glyph sprites are authored, each standing for the first character of its sprite's name ("0" ...
// "9", "万"), so "20万" needs no font. The digit objects are made once, when the component is
// created, and only re-skinned when the text changes.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "UI/Components/HorizontalAlignment.h"
#include "core/Core.h"
#include "core/Math.h"

namespace Engine {
struct Sprite;
class SpriteDrawable;
}  // namespace Engine

namespace Commons::CustomComponent {

class SpriteNumber : public Engine::Component {
    BF_COMPONENT(SpriteNumber)
public:
    std::vector<const Engine::Sprite*> numberSprites;
    int maxDigits = 2;
    float size = 1;
    float spacing = 0.5f;  // extra gap between glyphs, in tenths of `size`
    UI::Components::HorizontalAlignment alignment = UI::Components::HorizontalAlignment::Center;
    Engine::Color color = Engine::Color::White();
    std::string drawLayer = "Character";  // the glyphs draw at order 1 of this layer

    const std::string& Number() const { return number; }
    // Cut to `maxDigits` characters (not bytes: "万" is one character).
    void SetNumber(std::string_view value);

    // Re-measures and rebuilds the digit objects after the authored fields changed, then redraws.
    void OnTest();

    float CharWidth() const { return _charWidth; }
    // The digit objects, in order (for tests and inspection).
    const std::vector<Engine::Handle<Engine::SpriteDrawable>>& Digits() const { return _precreatedRenderers; }

    void OnCreate() override;

    // Splits UTF-8 text into its characters (code points); a broken byte counts as one character.
    static void SplitCharacters(std::string_view text, std::vector<std::string_view>& out);

private:
    void CalculateCharWidth();
    void PrecreateDigitObjects();
    void UpdateDisplay();
    const Engine::Sprite* GlyphFor(std::string_view character) const;

    std::string number;
    std::vector<std::pair<std::string, const Engine::Sprite*>> _numberDict;  // first sprite of a character wins
    float _charWidth = 0;
    std::vector<Engine::Handle<Engine::SpriteDrawable>> _precreatedRenderers;
    std::vector<std::string_view> _chars;  // reused by every redraw
};

}  // namespace Commons::CustomComponent
