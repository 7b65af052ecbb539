#include "Commons/CustomComponent/SpriteNumber.h"

#include <algorithm>

#include "render/Sprites.h"

namespace Commons::CustomComponent {

namespace {
// The code points of a UTF-8 text, each as its own string.
std::vector<std::string> CodePoints(std::string_view text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        n = std::min(n, text.size() - i);
        out.emplace_back(text.substr(i, n));
        i += n;
    }
    return out;
}
}  // namespace

void SpriteNumber::OnCreate() {
    const Engine::Sprite* first = Engine::Sprites::Find("0" + glyphSuffix);
    _charWidth = first ? first->WorldSize().x * size : 0.0f;
    PrecreateDigitObjects();
    UpdateDisplay();
}

void SpriteNumber::PrecreateDigitObjects() {
    // A copy of a live number brings its digits along (their handles follow the copy).
    if (!_precreatedRenderers.empty()) return;
    for (int i = 0; i < maxDigits; ++i) {
        Engine::Node* n = GetNode().CreateChild("Digit_" + std::to_string(i));
        n->SetLocalScale({size, size, 1});
        auto* r = n->Add<Engine::SpriteDrawable>();
        r->SetLayer(sortingLayer);
        r->order = sortingOrder;
        n->Activate(false);
        _precreatedRenderers.emplace_back(r);
    }
}

void SpriteNumber::Number(std::string_view value) {
    std::vector<std::string> cps = CodePoints(value);
    if (static_cast<int>(cps.size()) > maxDigits) cps.resize(static_cast<size_t>(std::max(0, maxDigits)));
    std::string cut;
    for (const std::string& c : cps) cut += c;
    if (cut == _number) return;
    _number = std::move(cut);
    UpdateDisplay();
}

std::vector<std::string> SpriteNumber::ShownGlyphs() const {
    std::vector<std::string> out;
    for (const auto& h : _precreatedRenderers) {
        const Engine::SpriteDrawable* r = h.Get();
        if (!r || !r->GetNode().IsActive()) continue;
        out.push_back(r->GetSprite() ? r->GetSprite()->name : std::string());
    }
    return out;
}

void SpriteNumber::UpdateDisplay() {
    for (const auto& h : _precreatedRenderers)
        if (Engine::SpriteDrawable* r = h.Get()) r->GetNode().Activate(false);
    const std::vector<std::string> cps = CodePoints(_number);
    const int n = std::min(static_cast<int>(cps.size()), static_cast<int>(_precreatedRenderers.size()));
    if (n == 0) return;
    const float gap = spacing * size * 0.1f;
    const float step = _charWidth + gap;
    const float total = _charWidth * static_cast<float>(n) + gap * static_cast<float>(n - 1);
    float start = 0;
    switch (alignment) {
        case UI::Components::HorizontalAlignment::Left: start = _charWidth / 2; break;
        case UI::Components::HorizontalAlignment::Center: start = _charWidth / 2 - total / 2; break;
        case UI::Components::HorizontalAlignment::Right: start = _charWidth / 2 - total; break;
    }
    for (int i = 0; i < n; ++i) {
        Engine::SpriteDrawable* r = _precreatedRenderers[static_cast<size_t>(i)].Get();
        const Engine::Sprite* glyph = Engine::Sprites::Find(cps[static_cast<size_t>(i)] + glyphSuffix);
        if (!r || !glyph) continue;
        r->SetSprite(glyph);
        r->color = color;
        r->GetNode().SetLocalPosition({start + step * static_cast<float>(i), 0, 0});
        r->GetNode().Activate(true);
    }
}

}  // namespace Commons::CustomComponent
