#pragma once
// Small builders shared by the interface tests: an overlay canvas and rectangles with images.
#include <string>

#include "core/Core.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"

namespace UiTest {

using namespace Engine;
using namespace Engine::Ui;

inline Canvas* MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
    Node* n = Node::CreateRoot(name);
    Canvas* c = n->Add<Canvas>();
    c->SetReferenceResolution({1920, 1080});
    c->SetSortOrder(sortOrder);
    return c;
}

// A child rectangle centred at `pos` (relative to the parent's centre) of `size`.
inline Rectangle* MakeRect(Node* parent, const std::string& name, Vec2 pos, Vec2 size) {
    Node* n = parent->CreateChild(name);
    Rectangle* r = n->Add<Rectangle>();
    r->SetSize(size);
    r->SetAnchoredPosition(pos);
    return r;
}

inline Image* MakeImage(Node* parent, const std::string& name, Vec2 pos, Vec2 size) {
    Rectangle* r = MakeRect(parent, name, pos, size);
    return r->GetNode().Add<Image>();
}

// Screen point of a canvas-local point on a scale-1 overlay canvas at 1920x1080.
inline Vec2 Screen(Vec2 canvasLocal) { return {960 + canvasLocal.x, 540 + canvasLocal.y}; }

}  // namespace UiTest
