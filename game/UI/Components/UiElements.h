#pragma once
// The interface's palette and the small builders every interface builder uses: a placed rectangle
// (from an anchor, or from the top-left corner as the popups are drawn up), a nine-sliced picture,
// a one-style text, a framed paper panel, buttons and a slider. One place for them, so the
// panels, popups and showcases cannot drift apart in colour or in placement rules.
#include <string>

#include "core/Core.h"
#include "core/Math.h"
#include "text/Text.h"

namespace Engine::Ui {
class Button;
class Image;
class Rectangle;
class ScrollArea;
class Slider;
class Text;
}  // namespace Engine::Ui

namespace UI::Components {

class UiElements {
public:
    // Palette of the art direction.
    static constexpr Engine::Color Ink{0.231f, 0.165f, 0.125f, 1};     // #3b2a20 outlines, text on paper
    static constexpr Engine::Color Paper{1, 0.973f, 0.882f, 1};        // #fff8e1
    static constexpr Engine::Color Gold{0.957f, 0.706f, 0, 1};         // #f4b400
    static constexpr Engine::Color Blue{0.259f, 0.647f, 0.961f, 1};    // #42a5f5
    static constexpr Engine::Color Grass{0.545f, 0.765f, 0.290f, 1};   // #8bc34a
    static constexpr Engine::Color Red{0.898f, 0.224f, 0.208f, 1};     // #e53935
    static constexpr Engine::Color Wood{0.553f, 0.431f, 0.388f, 1};    // #8d6e63
    static constexpr Engine::Color White{1, 1, 1, 1};
    static constexpr Engine::Color CardFrame{0.98f, 0.86f, 0.62f, 1};  // warm card frame

    // Nine-slice borders of the interface sprites, in sprite pixels (the art is rasterised at
    // twice its SVG size).
    static constexpr Engine::Vec4 PanelBorder{60, 60, 60, 60};
    static constexpr Engine::Vec4 ButtonBorder{64, 64, 64, 64};
    static constexpr Engine::Vec4 ChipBorder{44, 44, 44, 44};
    static constexpr Engine::Vec4 PlateBorder{36, 36, 36, 36};
    static constexpr Engine::Vec4 RowBorder{36, 36, 36, 36};
    static constexpr Engine::Vec4 TrackBorder{30, 30, 30, 30};

    static constexpr Engine::Vec2 Centre{0.5f, 0.5f};
    static constexpr Engine::Vec2 TopLeft{0, 1};

    // A child rectangle of `size` anchored at `anchor` of its parent, `pos` away from it, with its
    // own pivot at `pivot`.
    static Engine::Ui::Rectangle* Box(Engine::Node* parent, const std::string& name, Engine::Vec2 pos,
                                      Engine::Vec2 size, Engine::Vec2 anchor, Engine::Vec2 pivot);
    // The same with the pivot on the anchor: a box anchored at a corner sits in that corner.
    static Engine::Ui::Rectangle* Box(Engine::Node* parent, const std::string& name, Engine::Vec2 pos,
                                      Engine::Vec2 size, Engine::Vec2 anchor = Centre) {
        return Box(parent, name, pos, size, anchor, anchor);
    }
    // A child rectangle measured from its parent's top-left corner with y growing downwards, the
    // way the popups' layouts are drawn up: its own top-left corner goes to `topLeft`.
    static Engine::Ui::Rectangle* At(Engine::Node* parent, const std::string& name, Engine::Vec2 topLeft,
                                     Engine::Vec2 size) {
        return Box(parent, name, {topLeft.x, -topLeft.y}, size, TopLeft);
    }
    // A nine-sliced picture on such a box (pivot on the anchor).
    static Engine::Ui::Image* Sliced(Engine::Node* parent, const std::string& name, const char* sprite,
                                     Engine::Vec4 border, Engine::Vec2 pos, Engine::Vec2 size,
                                     Engine::Vec2 anchor = Centre);
    // A nine-sliced picture on a node that already has its rectangle.
    static Engine::Ui::Image* SlicedOn(Engine::Node& node, const char* sprite, Engine::Vec4 border);
    // A text over the whole parent that takes no pointer hits. A wrapping text breaks its lines at
    // the parent's width. `lineSpacing` multiplies the font's line height; left at 0 it is the
    // usual one: a little more for a wrapping text, none for a single line.
    static Engine::Ui::Text* Label(Engine::Node* parent, const std::string& name, const std::string& text, float size,
                                   Engine::Color color, Engine::TextAlignH h = Engine::TextAlignH::Center,
                                   Engine::TextAlignV v = Engine::TextAlignV::Middle, bool wrap = false,
                                   float lineSpacing = 0);
    // The same text on a node that already has its rectangle.
    static Engine::Ui::Text* TextOn(Engine::Node& node, const std::string& text, float size, Engine::Color color,
                                    Engine::TextAlignH h = Engine::TextAlignH::Center,
                                    Engine::TextAlignV v = Engine::TextAlignV::Middle, bool wrap = false,
                                    float lineSpacing = 0);
    // The wooden frame 14 units wider on every side than its paper sheet of `size`, both centred on
    // `root` when the root is that size; returns the sheet, named "Paper".
    static Engine::Node* Panel(Engine::Node* root, Engine::Vec2 size);
    // A button whose face is a nine-sliced `sprite` on the node of `rect`, lifted by a small drop
    // shadow. Its caption, sound and anything else are the caller's.
    static Engine::Ui::Button* ButtonOn(Engine::Ui::Rectangle& rect, const char* sprite,
                                        Engine::Vec4 border = ChipBorder);
    // The large menu button: a nine-sliced face centred at `pos`, pressed darker, its caption raised
    // above the face's lower lip.
    static Engine::Ui::Button* BigButton(Engine::Node* parent, const std::string& name, const std::string& caption,
                                         const char* sprite, Engine::Color textColor, Engine::Vec2 pos,
                                         Engine::Vec2 size, float fontSize = 44);
    // The content of a scroll area, made and set: a strip as wide as the area's view, along its
    // top, growing downwards as its children fill it.
    static Engine::Ui::Rectangle* ScrollContent(Engine::Ui::ScrollArea& area);
    // A slider on a nine-sliced track of `size` centred at `pos`, its fill growing from the left
    // and a round knob `knob` units wide riding on it; the press belongs to the track, not to the
    // knob or the fill.
    static Engine::Ui::Slider* SliderBar(Engine::Node* parent, const std::string& name, Engine::Vec2 pos,
                                         Engine::Vec2 size, float knob, float lo = 0, float hi = 1);
};

}  // namespace UI::Components
