/*
 * Builds interface pieces out of nodes, each helper resting on simpler ones: Box makes a child and
 * its rectangle, SlicedOn and TextOn put a picture or a text on such a node, and the panel,
 * buttons and slider combine these. The rectangle goes on before what is drawn in it. New nodes
 * become children of the given parent, which must not be null, and the returned pointers serve for
 * further setup.
 */
#include "UI/Components/UiElements.h"

#include "ui/Button.h"
#include "ui/DropShadow.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/Rectangle.h"
#include "ui/ScrollArea.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace UI::Components {

using namespace Engine;
using namespace Engine::Ui;

Rectangle* UiElements::Box(Node* parent, const std::string& name, Vec2 pos, Vec2 size, Vec2 anchor, Vec2 pivot) {
    Node* n = parent->CreateChild(name);
    Rectangle* r = n->Add<Rectangle>();
    // Both anchors share one point, so the size stays fixed when the parent's changes. At passes a
    // top-left of (20, 30) as (20, -30), because y grows upwards here.
    r->SetAnchors(anchor, anchor);
    r->SetPivot(pivot);
    r->SetSize(size);
    r->SetAnchoredPosition(pos);
    return r;
}

Image* UiElements::Sliced(Node* parent, const std::string& name, const char* sprite, Vec4 border, Vec2 pos,
                          Vec2 size, Vec2 anchor) {
    return SlicedOn(Box(parent, name, pos, size, anchor)->GetNode(), sprite, border);
}

Image* UiElements::SlicedOn(Node& node, const char* sprite, Vec4 border) {
    Image* img = node.Add<Image>();
    img->SetSprite(sprite);
    img->SetType(ImageType::Sliced);
    img->SetSliceBorder(border);
    return img;
}

Text* UiElements::Label(Node* parent, const std::string& name, const std::string& text, float size, Color color,
                        TextAlignH h, TextAlignV v, bool wrap, float lineSpacing) {
    Node* n = parent->CreateChild(name);
    n->Add<Rectangle>()->Stretch();
    return TextOn(*n, text, size, color, h, v, wrap, lineSpacing);
}

Text* UiElements::TextOn(Node& node, const std::string& text, float size, Color color, TextAlignH h, TextAlignV v,
                         bool wrap, float lineSpacing) {
    Text* t = node.Add<Text>();
    TextStyle st;
    st.size = size;
    st.alignH = h;
    st.alignV = v;
    st.wrap = wrap;
    // A positive value wins; 0 or less picks 1.15 for wrapping text and 1.0 for a single line.
    st.lineSpacing = lineSpacing > 0 ? lineSpacing : wrap ? 1.15f : 1.0f;
    t->SetStyle(st);
    t->SetColor(color);
    t->SetText(text);
    t->SetPointerTarget(false);
    return t;
}

Node* UiElements::Panel(Node* root, Vec2 size) {
    // For a 400 by 300 sheet the frame is 428 by 328 and starts 14 units outside the root's
    // corner; the sheet's own (14, 14) inside the frame brings it back to that corner.
    Rectangle* frame = At(root, "Frame", {-14, -14}, size + Vec2{28, 28});
    SlicedOn(frame->GetNode(), "ui_panel_wood", PanelBorder);
    frame->GetNode().Add<DropShadow>()->SetOffset({0, -10});
    Rectangle* paper = At(&frame->GetNode(), "Paper", {14, 14}, size);
    SlicedOn(paper->GetNode(), "ui_panel_paper", PanelBorder);
    return &paper->GetNode();
}

Button* UiElements::ButtonOn(Rectangle& rect, const char* sprite, Vec4 border) {
    Node& n = rect.GetNode();
    Image* face = SlicedOn(n, sprite, border);
    n.Add<DropShadow>()->SetOffset({0, -5});
    Button* b = n.Add<Button>();
    b->SetTargetGraphic(face);
    return b;
}

Button* UiElements::BigButton(Node* parent, const std::string& name, const std::string& caption, const char* sprite,
                              Color textColor, Vec2 pos, Vec2 size, float fontSize) {
    Image* face = Sliced(parent, name, sprite, ButtonBorder, pos, size);
    Button* b = face->GetNode().Add<Button>();
    ColorTint tint;
    tint.highlighted = {1.04f, 1.04f, 1.04f, 1};
    tint.pressed = {0.72f, 0.72f, 0.72f, 1};
    b->SetTint(tint);
    face->GetNode().Add<DropShadow>()->SetOffset({0, -6});
    // The caption hangs on this inner rectangle rather than on the face itself, so it can be
    // raised without moving the sprite.
    Rectangle* lifted = Box(&face->GetNode(), "Face", {0, 6}, {0, 0});
    lifted->Stretch(0, 12, 0, 0);
    Label(&lifted->GetNode(), "Caption", caption, fontSize, textColor);
    return b;
}

Rectangle* UiElements::ScrollContent(ScrollArea& area) {
    Rectangle* content = Box(&area.GetNode(), "Content", {0, 0}, {0, 10}, {.5f, 1});
    // Box pins a child to a single point, so the anchors are now spread to both top corners to
    // take the width from the area. The pivot at y = 1 keeps the top edge in place while
    // ContentFit changes the height.
    content->SetAnchors({0, 1}, {1, 1});
    content->GetNode().Add<ContentFit>()->SetFit(false, true);
    area.SetContent(content);
    return content;
}

Engine::Ui::Slider* UiElements::SliderBar(Node* parent, const std::string& name, Vec2 pos, Vec2 size, float knob,
                                          float lo, float hi) {
    Image* track = Sliced(parent, name, "ui_track", TrackBorder, pos, size);
    auto* s = track->GetNode().Add<Engine::Ui::Slider>();
    // Hovering or pressing leaves the track's colours as they are.
    ColorTint noTint;
    noTint.highlighted = noTint.pressed = White;
    s->SetTint(noTint);
    Image* fill = Sliced(&track->GetNode(), "Fill", "ui_track_fill", TrackBorder, {0, 0}, {0, 0});
    // Sliced centred the pivot; on the left edge it lets the fill widen to the right only.
    fill->GetNode().Find<Rectangle>()->SetPivot({0, .5f});
    fill->SetPointerTarget(false);
    Image* handle = Box(&track->GetNode(), "Knob", {0, 0}, {knob, knob})->GetNode().Add<Image>();
    handle->SetSprite("ui_knob");
    handle->SetPointerTarget(false);
    s->SetFill(fill->GetNode().Find<Rectangle>());
    s->SetHandle(handle->GetNode().Find<Rectangle>());
    s->SetRange(lo, hi);
    return s;
}

}  // namespace UI::Components
