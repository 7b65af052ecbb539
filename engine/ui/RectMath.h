#pragma once
// The arithmetic of the interface system, kept free of nodes so it can be checked on its own:
// rectangle placement from anchors, canvas scaling, list and grid placement, scroll clamping,
// slider values, and the vertex shapes of filled and sliced images.
#include <vector>

#include "core/Math.h"

namespace Engine::Ui {

// One interface vertex: position in the element's local space, colour, and three extra texture
// channels for shaders that need them (outlines read uv1/uv2).
struct Vertex {
    Vec2 position;
    Color color;
    Vec4 uv0;
    Vec4 uv1;
    Vec4 uv2;
};

// A triangle list: every three vertices make one triangle. Modifiers edit it in place.
using VertexStream = std::vector<Vertex>;

namespace RectMath {

// Where a rectangle sits inside its parent's rectangle (all in the parent's local space, whose
// origin is the parent's pivot). Anchors are fractions of the parent's size; where an axis's two
// anchors differ the rectangle stretches with the parent and `size` is added to the anchored span.
struct Placement {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 size{100, 100};
};

struct Placed {
    Vec2 localPosition;  // the pivot, in the parent's local space
    Vec2 size;           // the resulting width and height
};

Placed Place(const Rect& parentRect, const Placement& p);
// The rectangle in its own local space (origin at the pivot).
Rect LocalRect(Vec2 size, Vec2 pivot);

// Canvas scale for a screen against a reference resolution: width match 0, height match 1, and
// in between a blend in log space so a screen twice as wide and half as tall at 0.5 gives 1.
// Degenerate inputs (non-positive sizes) give 1.
float ScaleFactor(Vec2 screen, Vec2 reference, float match);

// Sequential placement along one axis. `sizes` are the children's extents along the axis; the
// result is each child's start offset measured from the content's leading edge (top for a
// vertical list, left for a horizontal one). Returns the total extent including padding.
float ListOffsets(const std::vector<float>& sizes, float spacing, float padStart, float padEnd,
                  std::vector<float>& outStarts);

// Grid cell i's top-left corner relative to the content's top-left, with a fixed column count
// (filled row by row). Columns below 1 count as 1.
Vec2 GridCell(int index, int columns, Vec2 cellSize, Vec2 spacing, Vec2 padTopLeft);
Vec2 GridExtent(int count, int columns, Vec2 cellSize, Vec2 spacing, Vec2 padTopLeft,
                Vec2 padBottomRight);

// Scroll clamping along one axis: the content may move between 0 and max(0, content - view).
float ClampScroll(float offset, float contentExtent, float viewExtent);

// Slider: value from a normalised 0..1 position and back; min > max is allowed (reversed).
float SliderValue(float minValue, float maxValue, float normalized);
float SliderNormalized(float minValue, float maxValue, float value);

// Shapes. Each appends triangles to `out` covering `rect`, with uv0.xy interpolated over `uv`
// (x, y = bottom-left, w, h = extent in texture space).
void AppendQuad(VertexStream& out, const Rect& rect, const Rect& uv, Color color);
// Nine-slice: `border` is left, bottom, right, top in local units; `uvBorder` the same in uv
// units. Borders larger than the rectangle are scaled down so the corners meet.
void AppendSliced(VertexStream& out, const Rect& rect, const Rect& uv, Vec4 border, Vec4 uvBorder,
                  Color color);
// Radial fill over 360 degrees starting at the top and going clockwise; `amount` 0..1. Zero
// produces nothing; one produces the full rectangle.
void AppendRadial360(VertexStream& out, const Rect& rect, const Rect& uv, float amount, Color color);

// Point-in-triangle test used by tests and mesh hit checks (edges count as inside).
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c);
// Total signed-area-free coverage of a stream: sum of triangle areas.
float StreamArea(const VertexStream& s);

}  // namespace RectMath
}  // namespace Engine::Ui
