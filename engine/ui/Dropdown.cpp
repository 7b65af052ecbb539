/*
 * Keeps a list of options and one selected index, and builds the popup from ordinary nodes each
 * time it opens. Index changes go through Assign, which checks the range, updates the caption and
 * optionally raises OnChanged. Open puts a blocker and a list on the outermost canvas, and their
 * callbacks lead back to SetSelected and Close. The list handle doubles as the open state, so
 * Close resets it.
 */
#include "ui/Dropdown.h"

#include "log/Log.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/PointerRelay.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

namespace Engine::Ui {

void Dropdown::SetOptions(std::vector<std::string> options) {
    _options = std::move(options);
    // The open list shows the old options and its buttons carry old indexes, so it goes before the
    // selection is adjusted.
    if (IsOpen()) Close();
    if (_options.empty()) Assign(-1, true);
    else if (_selected < 0) Assign(0, true);
    else if (_selected >= int(_options.size())) Assign(int(_options.size()) - 1, true);
    // Needed even when the index stays the same, because the text at that index may differ.
    RefreshCaption();
}

void Dropdown::SetSelected(int index) { Assign(index, true); }
void Dropdown::SetSelectedWithoutNotify(int index) { Assign(index, false); }

bool Dropdown::Assign(int index, bool notify) {
    // -1 is accepted only while there are no options; with options present, a selection can't be
    // cleared.
    const bool valid = (index >= 0 && index < int(_options.size())) || (index == -1 && _options.empty());
    if (!valid) {
        Log::Warning("Dropdown {}: option {} out of range (0..{}), kept {}",
                     NodePtr() ? GetNode().Path() : std::string("?"), index, int(_options.size()) - 1, _selected);
        return false;
    }
    if (index == _selected) return false;
    _selected = index;
    // The caption changes before the event, so handlers see it already up to date.
    RefreshCaption();
    if (notify) OnChanged.Raise(_selected);
    return true;
}

void Dropdown::SetCaption(Text* caption) {
    _caption = Ref<Text>(caption);
    RefreshCaption();
}

void Dropdown::RefreshCaption() {
    if (Text* t = _caption.Get()) t->SetText(_selected >= 0 ? _options[size_t(_selected)] : std::string());
}

void Dropdown::OnPointerEvent(const PointerEvent& e) {
    if (e.kind != PointerKind::Click) return;
    if (IsOpen()) Close();
    else Open();
}

void Dropdown::OnDeactivate() {
    Selectable::OnDeactivate();
    Close();
}

Node* Dropdown::OptionNode(int index) const {
    Node* list = _list.Get();
    // Open gives the list no children but the options, in order, so the option index is the child
    // index.
    if (!list || index < 0 || size_t(index) >= list->ChildCount()) return nullptr;
    return list->ChildAt(size_t(index));
}

void Dropdown::Open() {
    if (IsOpen() || _options.empty() || !NodePtr()) return;
    Canvas* canvas = nullptr;
    for (Node* n = &GetNode(); n; n = n->Parent())
        if (Canvas* c = n->Find<Canvas>()) canvas = c;  // the outermost canvas: on top of everything in it
    Rectangle* self = GetNode().Find<Rectangle>();
    if (!canvas || !self) return;
    Node& root = canvas->GetNode();

    // Behind the list, over everything else on the canvas: a click outside closes the list.
    Node* blocker = root.CreateChild(GetNode().Name() + " Blocker");
    blocker->Add<Rectangle>()->Stretch();
    // Fully transparent, yet it still takes clicks, since alpha plays no part in hit tests.
    blocker->Add<Image>()->SetColor({0, 0, 0, 0});
    // The callbacks hold a handle instead of a raw pointer, so they do nothing once the dropdown
    // is gone.
    Handle<Dropdown> me(this);
    blocker->Add<PointerRelay>()->On(PointerKind::Click, [me](const PointerEvent&) {
        if (Dropdown* d = me.Get()) d->Close();
    });
    _blocker = Handle<Node>(blocker);

    // The list hangs under the widget, as wide as it.
    Vec3 corners[4];
    self->WorldCorners(corners);
    // Corners 0 and 3 are the two bottom ones; their midpoint is where the list's top centre
    // hangs, 4 units lower.
    const Vec3 bottomMid = (corners[0] + corners[3]) * 0.5f;
    const Vec3 local = root.WorldToLocal(bottomMid);
    Node* list = root.CreateChild(GetNode().Name() + " List");
    Rectangle* lr = list->Add<Rectangle>();
    // Three options at the default style give 64 * 3 + 8 * 2 = 208.
    const float h = _style.itemHeight * float(_options.size()) + _style.padding * 2;
    lr->SetPivot({0.5f, 1});
    lr->SetSize({self->Width(), h});
    lr->SetAnchoredPosition({local.x, local.y - 4});
    Image* panel = list->Add<Image>();
    if (!_style.panelSprite.empty()) {
        panel->SetSprite(_style.panelSprite);
        panel->SetType(ImageType::Sliced);
        panel->SetSliceBorder(_style.panelBorder);
    }
    panel->SetColor(_style.panelColor);
    _list = Handle<Node>(list);

    for (size_t i = 0; i < _options.size(); ++i) {
        Node* item = list->CreateChild("Option " + std::to_string(i));
        Rectangle* ir = item->Add<Rectangle>();
        ir->SetAnchors({0, 1}, {1, 1});
        ir->SetPivot({0.5f, 1});
        // The item is anchored across the list's full width, so the negative width is an amount to
        // shrink by: 16 units at the default padding, 8 on each side.
        ir->SetSize({-_style.padding * 2, _style.itemHeight});
        // Items stack down from the top edge: with the default style, option 2 starts at -8 - 64 *
        // 2 = -136.
        ir->SetAnchoredPosition({0, -_style.padding - _style.itemHeight * float(i)});
        Image* bg = item->Add<Image>();
        if (!_style.itemSprite.empty()) {
            bg->SetSprite(_style.itemSprite);
            bg->SetType(ImageType::Sliced);
            bg->SetSliceBorder(_style.itemBorder);
        }
        bg->SetColor(int(i) == _selected ? _style.selectedItemColor : _style.itemColor);
        Button* b = item->Add<Button>();
        ColorTint tint;
        tint.highlighted = {0.93f, 0.93f, 0.93f, 1};
        b->SetTint(tint);
        const int index = int(i);
        b->OnClick.Add([me, index] {
            if (Dropdown* d = me.Get()) {
                // OnChanged runs here while the list is still open. Picking the current option
                // raises nothing but still closes the list.
                d->SetSelected(index);
                d->Close();
            }
        });
        Node* label = item->CreateChild("Label");
        label->Add<Rectangle>()->Stretch(16, 0, 16, 0);
        Text* t = label->Add<Text>();
        TextStyle st;
        st.size = _style.fontSize;
        st.alignH = TextAlignH::Left;
        st.alignV = TextAlignV::Middle;
        st.wrap = false;
        t->SetStyle(st);
        t->SetColor(_style.textColor);
        t->SetText(_options[i]);
    }
}

void Dropdown::Close() {
    if (Node* l = _list.Get()) Destroy(l);
    if (Node* b = _blocker.Get()) Destroy(b);
    // Resetting the handles makes IsOpen false at once, and a second Close finds nothing to
    // destroy.
    _list.Reset();
    _blocker.Reset();
}

}  // namespace Engine::Ui
