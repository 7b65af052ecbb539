/*
 * Draws a number as a row of images, each showing one tenth of a digit strip. Start builds the
 * images once from the digits and spacing fields; SetNumber then schedules Apply, which moves
 * their texture windows a frame later.
 */
#include "UI/Components/OptimizedImageNumber.h"

#include <algorithm>

#include <fmt/format.h>

#include "render/Sprites.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"

namespace UI::Components {

void OptimizedImageNumber::Start() {
    for (int d = 0; d < 10; ++d) _uvRects[size_t(d)] = {float(d) * 0.1f, 0};
    Engine::Vec2 digitSize{0, 0};
    if (numberAtlas) {
        // Converts strip pixels to canvas units; a digit is a tenth of the strip's width and its
        // full height.
        const float toCanvas = Engine::Ui::kReferencePixelsPerWorldUnit / numberAtlas->pixelsPerUnit;
        digitSize = {numberAtlas->pixelSize.x * 0.1f * toCanvas, numberAtlas->pixelSize.y * toCanvas};
    }
    _digitImages.clear();
    _shown.assign(size_t(std::max(digits, 0)), -1);
    for (int i = 0; i < digits; ++i) {
        Engine::Node* n = GetNode().CreateChild("Digit");
        auto* rect = n->Add<Engine::Ui::Rectangle>();
        rect->SetSize(digitSize);
        rect->SetAnchoredPosition({spacing * float(i), 0});
        auto* image = n->Add<Engine::Ui::TextureImage>();
        image->SetPointerTarget(false);
        if (numberAtlas) image->SetTexture(numberAtlas->texture);
        image->SetUvRect(UvOf(0));
        _digitImages.emplace_back(image);
    }
}

// The strip may sit anywhere on an atlas page: the tenth of digit d within the strip's own uv box.
Engine::Rect OptimizedImageNumber::UvOf(int digit) const {
    const Engine::Vec2 offset = _uvRects[size_t(std::clamp(digit, 0, 9))];
    if (!numberAtlas) return {offset.x, offset.y, 0.1f, 1};
    const Engine::Vec4 uv = numberAtlas->uv;
    // With a strip from u 0.2 to 0.7, w is 0.5, so digit 3 starts at 0.35 and is 0.05 wide.
    const float w = uv.z - uv.x, h = uv.w - uv.y;
    return {uv.x + offset.x * w, uv.y + offset.y * h, 0.1f * w, h};
}

void OptimizedImageNumber::SetNumber(int number) {
    // A number set on an inactive node is dropped, not kept for later.
    if (!GetNode().IsActive()) return;
    // Stops the update still waiting, so of several calls in one frame the last wins.
    StopRoutine(_pending);
    _pending = StartRoutine(Apply(number));
}

Engine::Routine OptimizedImageNumber::Apply(int number) {
    co_await Engine::NextFrame();
    // Pads with zeros on the left: 42 in 4 places becomes 0042, and a negative number shows as 0.
    std::string text = fmt::format("{:0>{}}", std::max(number, 0), std::max(digits, 1));
    for (size_t i = 0; i < _digitImages.size() && i < text.size(); ++i) {
        const int digit = text[i] - '0';
        _shown[i] = digit;
        if (Engine::Ui::TextureImage* image = _digitImages[i].Get()) image->SetUvRect(UvOf(digit));
    }
}

}  // namespace UI::Components
