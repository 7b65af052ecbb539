#pragma once
// Base of the layouts that place a node's children. They run in the layout phase, children
// before parents, so a list sees the final sizes of nested lists.
#include <vector>

#include "core/Core.h"

namespace Engine::Ui {

class Rectangle;

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

enum class Align { Start = 0, Center = 1, End = 2 };

class LayoutGroup : public Component {
public:
    const Padding& GetPadding() const { return _padding; }
    void SetPadding(const Padding& p) { _padding = p; }
    // Places the children and returns the size the content needs.
    virtual Vec2 Arrange() = 0;
    // Active children that have rectangles, in sibling order.
    void LayoutChildren(std::vector<Rectangle*>& out) const;

protected:
    LayoutGroup() = default;
    Padding _padding;
};

enum class ListAxis { Vertical = 0, Horizontal = 1 };

// Children one after another by sibling order and their own sizes, from the top (vertical) or
// the left (horizontal), with spacing and padding.
class ListLayout : public LayoutGroup {
    BF_COMPONENT(ListLayout)
public:
    ListAxis Axis() const { return _axis; }
    void SetAxis(ListAxis a) { _axis = a; }
    float Spacing() const { return _spacing; }
    void SetSpacing(float s) { _spacing = s; }
    // Where children sit across the axis (left/centre/right for vertical, top/middle/bottom for
    // horizontal lists).
    void SetCrossAlign(Align a) { _cross = a; }
    Vec2 Arrange() override;

private:
    ListAxis _axis = ListAxis::Vertical;
    float _spacing = 0;
    Align _cross = Align::Start;
    std::vector<Rectangle*> _scratch;
    std::vector<float> _sizes, _starts;
};

// Children in fixed-size cells, row by row with a fixed column count, from the top-left.
class GridLayout : public LayoutGroup {
    BF_COMPONENT(GridLayout)
public:
    Vec2 CellSize() const { return _cell; }
    void SetCellSize(Vec2 c) { _cell = c; }
    Vec2 Spacing() const { return _spacing; }
    void SetSpacing(Vec2 s) { _spacing = s; }
    int Columns() const { return _columns; }
    void SetColumns(int c);  // at least 1
    Vec2 Arrange() override;

private:
    Vec2 _cell{100, 100};
    Vec2 _spacing{};
    int _columns = 5;
    std::vector<Rectangle*> _scratch;
};

// Sizes this node's rectangle to what the layout on the same node needs, per axis.
class ContentFit : public Component {
    BF_COMPONENT(ContentFit)
public:
    void SetFit(bool width, bool height) { _width = width; _height = height; }
    bool FitWidth() const { return _width; }
    bool FitHeight() const { return _height; }
    void Apply(Vec2 preferred);

private:
    bool _width = false, _height = true;
};

}  // namespace Engine::Ui
