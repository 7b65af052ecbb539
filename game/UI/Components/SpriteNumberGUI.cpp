/*
 * Lays out a string as a row of sprite images, reusing a fixed set of child nodes instead of
 * making new ones per change. OnCreate measures the glyph width, makes the hidden images and
 * draws; after that SetNumber redraws from the stored string, while SetColor only repaints. The
 * images are made once, so raising maxDigits later shows no more characters than there are images.
 */
#include "UI/Components/SpriteNumberGUI.h"

#include <algorithm>

#include "render/Sprites.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"

namespace UI::Components {

namespace {
// Canvas units of a sprite's width (the interface shows a sprite pixel at ppu / 100 units).
float CanvasWidth(const Engine::Sprite& s) {
    return s.pixelSize.x * Engine::Ui::kReferencePixelsPerWorldUnit / s.pixelsPerUnit;
}
}  // namespace

void SpriteNumberGUI::CalculateCharWidth() {
    // The width of "0" stands for every glyph, so all places are equally wide; without that sprite
    // it is 0 and UpdateDisplay measures again.
    const Engine::Sprite* first = Engine::Sprites::Find(glyphPrefix + "0");
    _charWidth = first ? CanvasWidth(*first) * size : 0.0f;
}

void SpriteNumberGUI::PrecreateDigitObjects() {
    // A copy of a live number brings its glyphs along (their handles follow the copy).
    if (!_precreatedRenderers.empty()) return;
    for (int i = 0; i < maxDigits; ++i) {
        Engine::Node* n = GetNode().CreateChild("Digit_" + std::to_string(i));
        auto* rect = n->Add<Engine::Ui::Rectangle>();
        const Engine::Ui::Rectangle* own = GetNode().Find<Engine::Ui::Rectangle>();
        // Anchoring at the owner's pivot makes x = 0 in UpdateDisplay mean that pivot, wherever it
        // lies in the owner.
        const Engine::Vec2 origin = own ? own->Pivot() : Engine::Vec2{0.5f, 0.5f};
        rect->SetAnchors(origin, origin);
        rect->SetPivot({0.5f, 0.5f});
        rect->SetSize({0, 0});
        auto* image = n->Add<Engine::Ui::Image>();
        image->SetPointerTarget(false);
        n->Activate(false);
        _precreatedRenderers.emplace_back(image);
    }
}

void SpriteNumberGUI::OnCreate() {
    CalculateCharWidth();
    PrecreateDigitObjects();
    UpdateDisplay();
}

void SpriteNumberGUI::SetNumber(std::string_view value) {
    const std::string_view cut = value.substr(0, static_cast<size_t>(std::max(0, maxDigits)));
    // Compared after the cut: with four places, "12345" followed by "12349" skips the redraw.
    if (cut == _number) return;
    _number.assign(cut);
    UpdateDisplay();
}

void SpriteNumberGUI::SetColor(Engine::Color c) {
    _color = c;
    for (const auto& h : _precreatedRenderers)
        if (Engine::Ui::Image* image = h.Get()) image->SetColor(c);
}

void SpriteNumberGUI::UpdateDisplay() {
    for (const auto& h : _precreatedRenderers)
        if (Engine::Ui::Image* image = h.Get()) image->GetNode().Activate(false);
    if (_charWidth <= 0) CalculateCharWidth();
    const int n = std::min(static_cast<int>(_number.size()), static_cast<int>(_precreatedRenderers.size()));
    if (n == 0) return;
    // With width 20, size 1, spacing 0.5 and three characters, the step is 20.05 and the total
    // 60.1; centred, the first glyph's middle is at 10 - 30.05 = -20.05 and the others at 0 and
    // 20.05.
    const float step = _charWidth + spacing * size * 0.1f;
    const float total = _charWidth * static_cast<float>(n) + size * spacing * static_cast<float>(n - 1) * 0.1f;
    float start = 0;
    switch (alignment) {
        case HorizontalAlignment::Left: start = _charWidth / 2; break;
        case HorizontalAlignment::Center: start = _charWidth / 2 - total / 2; break;
        case HorizontalAlignment::Right: start = _charWidth / 2 - total; break;
    }
    for (int i = 0; i < n; ++i) {
        _nameBuffer.assign(glyphPrefix);
        _nameBuffer.push_back(_number[static_cast<size_t>(i)]);
        const Engine::Sprite* glyph = Engine::Sprites::Find(_nameBuffer);
        Engine::Ui::Image* image = _precreatedRenderers[static_cast<size_t>(i)].Get();
        // The loop at the top already hid this image, so skipping it leaves a gap of one step.
        if (!glyph || !image) continue;
        image->SetSprite(glyph);
        image->SizeToSprite();
        Engine::Node& node = image->GetNode();
        node.SetLocalScale({size, size, 1});
        if (auto* rect = node.Find<Engine::Ui::Rectangle>())
            rect->SetAnchoredPosition({start + step * static_cast<float>(i), 0});
        image->SetColor(_color);
        node.Activate(true);
    }
}

}  // namespace UI::Components
