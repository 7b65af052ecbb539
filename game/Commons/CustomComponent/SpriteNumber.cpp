/*
 * Draws a short text as a row of sprites, one child node per character. Creation measures the
 * glyph width, builds the character-to-sprite table and makes maxDigits hidden children. SetNumber
 * then cuts and stores the text, and UpdateDisplay places and shows the children it needs. Changes
 * to the authored glyphs, size or digit count reach the display through OnTest, which repeats the
 * setup before redrawing.
 */
#include "Commons/CustomComponent/SpriteNumber.h"

#include <algorithm>

#include <fmt/format.h>

#include "render/SpriteDrawable.h"
#include "render/Sprites.h"

namespace Commons::CustomComponent {

namespace {

// Length of the UTF-8 sequence that starts with `lead`; 1 for a stray byte.
size_t SequenceLength(unsigned char lead) {
    // The leading bits of the first byte give the length: "万" is E4 B8 87, and 0xE4 >> 4 is 0xE,
    // so it takes 3 bytes.
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

std::string_view FirstCharacter(std::string_view text) {
    if (text.empty()) return {};
    const size_t n = SequenceLength(static_cast<unsigned char>(text[0]));
    return text.substr(0, n <= text.size() ? n : 1);
}

}  // namespace

void SpriteNumber::SplitCharacters(std::string_view text, std::vector<std::string_view>& out) {
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        size_t n = SequenceLength(static_cast<unsigned char>(text[i]));
        // A sequence cut off by the end of the text, or one with a wrong continuation byte, falls
        // back to one byte. So n is at least 1, the loop always advances, and reading resumes at
        // the very next byte.
        if (i + n > text.size()) n = 1;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) { n = 1; break; }
        out.push_back(text.substr(i, n));
        i += n;
    }
}

void SpriteNumber::OnCreate() {
    CalculateCharWidth();
    PrecreateDigitObjects();
}

void SpriteNumber::OnTest() {
    CalculateCharWidth();
    PrecreateDigitObjects();
    UpdateDisplay();
}

void SpriteNumber::CalculateCharWidth() {
    // Without a first sprite there is nothing to measure, so the previous width and glyph table
    // stay as they were.
    if (numberSprites.empty() || !numberSprites.front()) return;
    // The first sprite's width serves for every glyph, so the row has equal steps whatever the
    // other sprites measure.
    _charWidth = numberSprites.front()->WorldSize().x * size;
    _numberDict.clear();
    for (const Engine::Sprite* s : numberSprites) {
        if (!s) continue;
        const std::string_view c = FirstCharacter(s->name);
        if (c.empty() || GlyphFor(c)) continue;
        _numberDict.emplace_back(std::string(c), s);
    }
}

const Engine::Sprite* SpriteNumber::GlyphFor(std::string_view character) const {
    for (const auto& [c, s] : _numberDict)
        if (c == character) return s;
    return nullptr;
}

void SpriteNumber::PrecreateDigitObjects() {
    // Templates and pool copies are made inactive: the digit objects are made there all the same,
    // so a count set on a copy's first life has somewhere to draw.
    // A clone of a template arrives with the template's digits: replace them, so the list always
    // holds exactly this component's own objects.
    for (size_t i = 0; i < GetNode().ChildCount(); ++i) {
        Engine::Node* child = GetNode().ChildAt(i);
        if (child && child->Find<Engine::SpriteDrawable>()) Engine::Destroy(child);
    }
    _precreatedRenderers.clear();
    for (int i = 0; i < maxDigits; ++i) {
        Engine::Node* digit = GetNode().CreateChild(fmt::format("Digit_{}", i));
        // Hidden until UpdateDisplay has a glyph for it.
        digit->Activate(false);
        digit->SetLocalScale({size, size, 1});
        auto* renderer = digit->Add<Engine::SpriteDrawable>();
        renderer->SetLayer(drawLayer);
        _precreatedRenderers.emplace_back(renderer);
    }
}

void SpriteNumber::SetNumber(std::string_view value) {
    SplitCharacters(value, _chars);
    const size_t keep = size_t(std::max(maxDigits, 0));
    if (_chars.size() > keep) {
        if (keep == 0) {
            value = {};
        } else {
            const std::string_view last = _chars[keep - 1];
            // Cuts at the byte where the last kept character ends. With maxDigits 2, "20万" keeps
            // "20": the second character starts at byte 1 and is 1 long, so 2 bytes remain.
            value = value.substr(0, size_t(last.data() + last.size() - value.data()));
        }
    }
    // Compared after the cut, so with maxDigits 2 going from "20" to "205" redraws nothing.
    if (value == number) return;
    number.assign(value);
    UpdateDisplay();
}

void SpriteNumber::UpdateDisplay() {
    for (const auto& r : _precreatedRenderers)
        if (Engine::SpriteDrawable* d = r.Get()) d->GetNode().Activate(false);

    // Split again from the stored text, because the views SetNumber left in _chars point into its
    // caller's string.
    SplitCharacters(number, _chars);
    const size_t n = std::min(_chars.size(), size_t(std::max(maxDigits, 0)));
    // Positions are glyph centres. With width 1, size 1 and spacing 0.5 the step is 1.05; two
    // centred glyphs are 2.05 wide in total, so they sit at -0.525 and 0.525.
    const float step = _charWidth + spacing * size * 0.1f;
    const float totalWidth = n == 0 ? 0 : _charWidth * float(n) + size * spacing * float(n - 1) * 0.1f;
    Engine::Vec3 start{};
    switch (alignment) {
        case UI::Components::HorizontalAlignment::Left: start = {_charWidth / 2, 0, 0}; break;
        case UI::Components::HorizontalAlignment::Center: start = {_charWidth / 2 - totalWidth / 2, 0, 0}; break;
        case UI::Components::HorizontalAlignment::Right: start = {_charWidth / 2 - totalWidth, 0, 0}; break;
    }
    for (size_t i = 0; i < n && i < _precreatedRenderers.size(); ++i) {
        Engine::SpriteDrawable* d = _precreatedRenderers[i].Get();
        const Engine::Sprite* glyph = GlyphFor(_chars[i]);
        if (!d || !glyph) continue;  // no glyph: the slot stays empty, the rest keep their places
        d->GetNode().SetLocalPosition({start.x + step * float(i), start.y, start.z});
        d->SetSprite(glyph);
        d->color = color;
        d->order = 1;
        d->GetNode().Activate(true);
    }
}

}  // namespace Commons::CustomComponent
