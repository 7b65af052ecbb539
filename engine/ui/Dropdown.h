#pragma once
// A choice among string options. A click opens a list under the widget, drawn on top of its
// canvas with a transparent blocker behind it; choosing an option (or clicking anywhere else)
// closes it. OnChanged fires when the selected index changes.
#include <string>
#include <vector>

#include "events/Event.h"
#include "text/Text.h"
#include "ui/Selectable.h"
#include "ui/Text.h"

namespace Engine::Ui {

class Text;

struct DropdownStyle {
    std::string panelSprite;      // empty: a flat colour
    Vec4 panelBorder{};           // nine-slice borders of the panel sprite, in sprite pixels
    std::string itemSprite;
    Vec4 itemBorder{};
    Color panelColor{1, 0.973f, 0.882f, 1};
    Color itemColor{1, 1, 1, 0};
    Color selectedItemColor{0.957f, 0.706f, 0, 0.35f};
    Color textColor{0.23f, 0.16f, 0.13f, 1};
    float itemHeight = 64;
    float fontSize = 30;
    float padding = 8;
};

class Dropdown : public Selectable {
    BF_COMPONENT(Dropdown)
public:
    const std::vector<std::string>& Options() const { return _options; }
    // Keeps the selection when it is still in range, else moves it to the last option (with an
    // event); an empty list selects nothing (-1).
    void SetOptions(std::vector<std::string> options);
    int Selected() const { return _selected; }
    // Out-of-range indexes are refused with a warning.
    void SetSelected(int index);
    void SetSelectedWithoutNotify(int index);
    // The label that shows the selected option.
    void SetCaption(Text* caption);
    void SetStyle(const DropdownStyle& s) { _style = s; }
    const DropdownStyle& Style() const { return _style; }

    bool IsOpen() const { return bool(_list); }
    void Open();
    void Close();
    // The list's option nodes while open (for tests and keyboard support).
    Node* OptionNode(int index) const;

    Event<int> OnChanged;

    void OnDeactivate() override;
    // The open list lives on the canvas root, not under the widget: it goes with the widget.
    void OnDestroying() override { Close(); }

protected:
    uint32_t ExtraPointerKinds() const override { return PointerBit(PointerKind::Click); }
    void OnPointerEvent(const PointerEvent& e) override;

private:
    bool Assign(int index, bool notify);
    void RefreshCaption();
    std::vector<std::string> _options;
    int _selected = -1;
    Ref<Text> _caption;
    DropdownStyle _style;
    Handle<Node> _list;
    Handle<Node> _blocker;
};

}  // namespace Engine::Ui
