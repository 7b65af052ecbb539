#include "UI/Components/UiElements.h"

#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

namespace UI::Components {

using namespace Engine;
using namespace Engine::Ui;

Rectangle* UiElements::Box(Node* parent, const std::string& name, Vec2 pos, Vec2 size, Vec2 anchor, Vec2 pivot) {
    Node* n = parent->CreateChild(name);
    Rectangle* r = n->Add<Rectangle>();
    r->SetAnchors(anchor, anchor);
    r->SetPivot(pivot);
    r->SetSize(size);
    r->SetAnchoredPosition(pos);
    return r;
}

Image* UiElements::Sliced(Node* parent, const std::string& name, const char* sprite, Vec4 border, Vec2 pos,
                          Vec2 size, Vec2 anchor) {
    Image* img = Box(parent, name, pos, size, anchor)->GetNode().Add<Image>();
    img->SetSprite(sprite);
    img->SetType(ImageType::Sliced);
    img->SetSliceBorder(border);
    return img;
}

Text* UiElements::Label(Node* parent, const std::string& name, const std::string& text, float size, Color color,
                        TextAlignH h, TextAlignV v, bool wrap) {
    Node* n = parent->CreateChild(name);
    n->Add<Rectangle>()->Stretch();
    Text* t = n->Add<Text>();
    TextStyle st;
    st.size = size;
    st.alignH = h;
    st.alignV = v;
    st.wrap = wrap;
    st.lineSpacing = wrap ? 1.15f : 1.0f;
    t->SetStyle(st);
    t->SetColor(color);
    t->SetText(text);
    t->SetPointerTarget(false);
    return t;
}

}  // namespace UI::Components
