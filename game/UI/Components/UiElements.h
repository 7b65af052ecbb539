#pragma once
// The interface's palette and the three small builders every interface builder uses: a placed
// rectangle, a nine-sliced picture on one, and a one-style text filling its parent. One place for
// them, so the panels, popups and showcases cannot drift apart in colour or in placement rules.
#include <string>

#include "core/Core.h"
#include "core/Math.h"
#include "text/Text.h"

namespace Engine::Ui {
class Image;
class Rectangle;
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

    // A child rectangle of `size` anchored at `anchor` of its parent, `pos` away from it, with its
    // own pivot at `pivot`.
    static Engine::Ui::Rectangle* Box(Engine::Node* parent, const std::string& name, Engine::Vec2 pos,
                                      Engine::Vec2 size, Engine::Vec2 anchor, Engine::Vec2 pivot);
    // The same with the pivot on the anchor: a box anchored at a corner sits in that corner.
    static Engine::Ui::Rectangle* Box(Engine::Node* parent, const std::string& name, Engine::Vec2 pos,
                                      Engine::Vec2 size, Engine::Vec2 anchor = Centre) {
        return Box(parent, name, pos, size, anchor, anchor);
    }
    // A nine-sliced picture on such a box (pivot on the anchor).
    static Engine::Ui::Image* Sliced(Engine::Node* parent, const std::string& name, const char* sprite,
                                     Engine::Vec4 border, Engine::Vec2 pos, Engine::Vec2 size,
                                     Engine::Vec2 anchor = Centre);
    // A text over the whole parent that takes no pointer hits. A wrapping text starts at the top
    // with a little more line spacing.
    static Engine::Ui::Text* Label(Engine::Node* parent, const std::string& name, const std::string& text, float size,
                                   Engine::Color color, Engine::TextAlignH h = Engine::TextAlignH::Center,
                                   Engine::TextAlignV v = Engine::TextAlignV::Middle, bool wrap = false);
};

}  // namespace UI::Components
