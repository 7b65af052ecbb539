/*
 * Pure geometry for interface elements: it turns anchors into positions and sizes, spaces lists
 * and grids, clamps scrolling, maps slider values and emits triangles. The layout functions take
 * plain numbers and keep no state, so they can be called in any order. The shape functions append
 * to the caller's stream without clearing it, so several shapes can share one. AppendSliced and a
 * full AppendRadial360 go through AppendQuad, and every vertex comes from MakeVertex, which keeps
 * texture mapping the same for each shape.
 */
#include "ui/RectMath.h"

#include <algorithm>
#include <cmath>

namespace Engine::Ui::RectMath {

// Each anchor becomes a point in the parent's space, and the span between the two points plus
// `size` gives the result. With a parent 100 wide, anchors 0 and 1 and size -20, the width is 100
// - 20 = 80. When the anchors meet, the span is 0 and `size` is the whole width.
Placed Place(const Rect& parent, const Placement& p) {
    const Vec2 psize{parent.w, parent.h};
    const Vec2 pmin{parent.x, parent.y};
    const Vec2 amin{pmin.x + p.anchorMin.x * psize.x, pmin.y + p.anchorMin.y * psize.y};
    const Vec2 amax{pmin.x + p.anchorMax.x * psize.x, pmin.y + p.anchorMax.y * psize.y};
    Placed out;
    out.size = {amax.x - amin.x + p.size.x, amax.y - amin.y + p.size.y};
    // The pivot follows the anchored span at the pivot's own fraction, so a stretched rectangle
    // with equal insets stays centred whatever its pivot.
    const Vec2 ref{Lerp(amin.x, amax.x, p.pivot.x), Lerp(amin.y, amax.y, p.pivot.y)};
    // Where the anchors stretch, `size` then spreads around the pivot (half each side at 0.5).
    out.localPosition = ref + p.anchoredPosition;
    return out;
}

Rect LocalRect(Vec2 size, Vec2 pivot) { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }

// The negated test also catches NaN sizes, since each comparison with NaN is false. For a screen
// of 3840x1080 against 1920x1080, the logs are 1 and 0, so match 0.5 gives 2^0.5, about 1.41.
float ScaleFactor(Vec2 screen, Vec2 reference, float match) {
    if (!(screen.x > 0 && screen.y > 0 && reference.x > 0 && reference.y > 0)) return 1.0f;
    if (!std::isfinite(match)) match = 0;
    match = Clamp01(match);
    const float lw = std::log2(screen.x / reference.x);
    const float lh = std::log2(screen.y / reference.y);
    return std::exp2(Lerp(lw, lh, match));
}

// Spacing goes between children only, never before the first or after the last. Sizes 10 and 20
// with spacing 5 and paddings 2 and 3 start at 2 and 17 and return 40. An empty list returns the
// two paddings.
float ListOffsets(const std::vector<float>& sizes, float spacing, float padStart, float padEnd,
                  std::vector<float>& outStarts) {
    outStarts.clear();
    float at = padStart;
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (i > 0) at += spacing;
        outStarts.push_back(at);
        at += sizes[i];
    }
    return at + padEnd;
}

// Offsets count downwards as positive y. Index 5 in 3 columns is column 2, row 1; with 10-unit
// cells and spacing 2 that is (24, 12) plus the padding.
Vec2 GridCell(int index, int columns, Vec2 cellSize, Vec2 spacing, Vec2 padTopLeft) {
    columns = std::max(1, columns);
    const int col = index % columns;
    const int row = index / columns;
    return {padTopLeft.x + col * (cellSize.x + spacing.x), padTopLeft.y + row * (cellSize.y + spacing.y)};
}

Vec2 GridExtent(int count, int columns, Vec2 cellSize, Vec2 spacing, Vec2 padTopLeft,
                Vec2 padBottomRight) {
    columns = std::max(1, columns);
    if (count <= 0) return {padTopLeft.x + padBottomRight.x, padTopLeft.y + padBottomRight.y};
    // A grid with fewer cells than columns is only as wide as its cells. Rows round up, so 5 cells
    // in 3 columns give (5 + 2) / 3 = 2 rows.
    const int cols = std::min(count, columns);
    const int rows = (count + columns - 1) / columns;
    return {padTopLeft.x + padBottomRight.x + cols * cellSize.x + (cols - 1) * spacing.x,
            padTopLeft.y + padBottomRight.y + rows * cellSize.y + (rows - 1) * spacing.y};
}

float ClampScroll(float offset, float contentExtent, float viewExtent) {
    if (!std::isfinite(offset)) return 0;
    // Content smaller than the view gives a limit of 0, which pins it to the start.
    const float maxOffset = std::max(0.0f, contentExtent - viewExtent);
    return Clamp(offset, 0.0f, maxOffset);
}

float SliderValue(float minValue, float maxValue, float normalized) {
    return Lerp(minValue, maxValue, Clamp01(normalized));
}

// Equal ends would divide by zero, so they map to 0. A reversed range works because both
// differences change sign: from 10 to 0, the value 7 gives -3 / -10 = 0.3.
float SliderNormalized(float minValue, float maxValue, float value) {
    if (minValue == maxValue) return 0;
    return Clamp01((value - minValue) / (maxValue - minValue));
}

namespace {
// Texture coordinates follow from where `p` lies within `rect`, so points inside or on the border
// need no uv of their own. A zero width or height uses fraction 0 instead of dividing by zero.
Vertex MakeVertex(Vec2 p, const Rect& rect, const Rect& uv, Color c) {
    const float tx = rect.w != 0 ? (p.x - rect.x) / rect.w : 0;
    const float ty = rect.h != 0 ? (p.y - rect.y) / rect.h : 0;
    Vertex v;
    v.position = p;
    v.color = c;
    v.uv0 = {uv.x + tx * uv.w, uv.y + ty * uv.h, 0, 0};
    return v;
}
void Tri(VertexStream& out, const Vertex& a, const Vertex& b, const Vertex& c) {
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}
}  // namespace

void AppendQuad(VertexStream& out, const Rect& r, const Rect& uv, Color color) {
    // Corner order bottom-left, top-left, top-right, bottom-right (index 1 and 2 are the top edge,
    // which mesh modifiers such as a slant rely on).
    const Vertex bl = MakeVertex({r.x, r.y}, r, uv, color);
    const Vertex tl = MakeVertex({r.x, r.y + r.h}, r, uv, color);
    const Vertex tr = MakeVertex({r.x + r.w, r.y + r.h}, r, uv, color);
    const Vertex br = MakeVertex({r.x + r.w, r.y}, r, uv, color);
    // Both triangles run clockwise with y up and share the bottom-left to top-right diagonal. The
    // stream has no indices, so those two corners are stored twice and a quad takes six vertices.
    Tri(out, bl, tl, tr);
    Tri(out, tr, br, bl);
}

void AppendSliced(VertexStream& out, const Rect& r, const Rect& uv, Vec4 border, Vec4 uvBorder,
                  Color color) {
    // border: x = left, y = bottom, z = right, w = top.
    float l = std::max(0.0f, border.x), b = std::max(0.0f, border.y);
    float rt = std::max(0.0f, border.z), t = std::max(0.0f, border.w);
    const float w = std::fabs(r.w), h = std::fabs(r.h);
    // Opposite borders shrink by one factor, which keeps their ratio. Borders of 30 and 30 in a
    // width of 40 become 20 and 20. The uv borders are not scaled, so the whole corner texture is
    // squeezed into the smaller cell.
    if (l + rt > w && l + rt > 0) { const float k = w / (l + rt); l *= k; rt *= k; }
    if (b + t > h && b + t > 0) { const float k = h / (b + t); b *= k; t *= k; }
    const float xs[4] = {r.x, r.x + l, r.x + r.w - rt, r.x + r.w};
    const float ys[4] = {r.y, r.y + b, r.y + r.h - t, r.y + r.h};
    const float us[4] = {uv.x, uv.x + uvBorder.x, uv.x + uv.w - uvBorder.z, uv.x + uv.w};
    const float vs[4] = {uv.y, uv.y + uvBorder.y, uv.y + uv.h - uvBorder.w, uv.y + uv.h};
    for (int iy = 0; iy < 3; ++iy) {
        for (int ix = 0; ix < 3; ++ix) {
            // Columns and rows without extent are skipped, so a zero border or a squeezed-out
            // middle adds no empty triangles.
            if (xs[ix + 1] - xs[ix] <= 0 || ys[iy + 1] - ys[iy] <= 0) continue;
            const Rect cell{xs[ix], ys[iy], xs[ix + 1] - xs[ix], ys[iy + 1] - ys[iy]};
            const Rect cuv{us[ix], vs[iy], us[ix + 1] - us[ix], vs[iy + 1] - vs[iy]};
            AppendQuad(out, cell, cuv, color);
        }
    }
}

void AppendRadial360(VertexStream& out, const Rect& r, const Rect& uv, float amount, Color color) {
    if (!(amount > 0)) return;
    if (amount >= 1) { AppendQuad(out, r, uv, color); return; }
    // A fan from the centre, swept clockwise from straight up. The sweep is cut into pieces no
    // wider than 45 degrees, each ending on the rectangle's border, so corners are hit exactly.
    const Vec2 c = r.Center();
    const float hw = r.w * 0.5f, hh = r.h * 0.5f;
    // Finds where a ray from the centre leaves the rectangle: the nearer of the side and top or
    // bottom crossings wins. A ray parallel to a pair of edges never meets them, so its distance
    // becomes a huge number that loses the min.
    auto border = [&](float angle) {  // angle clockwise from up, radians
        const float dx = std::sin(angle), dy = std::cos(angle);
        const float sx = dx != 0 ? hw / std::fabs(dx) : 1e30f;
        const float sy = dy != 0 ? hh / std::fabs(dy) : 1e30f;
        const float s = std::min(sx, sy);
        return Vec2{c.x + dx * s, c.y + dy * s};
    };
    const float total = amount * 2.0f * 3.14159265358979f;
    // Breakpoints: the four corners' angles, so no fan triangle spans a corner.
    const float cornerAngles[4] = {std::atan2(hw, hh), 3.14159265f - std::atan2(hw, hh),
                                   3.14159265f + std::atan2(hw, hh), 2 * 3.14159265f - std::atan2(hw, hh)};
    float from = 0;
    const Vertex vc = MakeVertex(c, r, uv, color);
    int corner = 0;
    while (from < total) {
        while (corner < 4 && cornerAngles[corner] <= from + 1e-6f) ++corner;
        // Each piece stops at the next corner or at the end of the sweep. On a square, amount 0.25
        // sweeps 90 degrees and makes two triangles, split at the 45-degree corner.
        const float to = std::min(total, corner < 4 ? cornerAngles[corner] : total);
        Tri(out, vc, MakeVertex(border(from), r, uv, color), MakeVertex(border(to), r, uv, color));
        from = to;
    }
}

// Each cross product tells which side of an edge `p` is on. Mixed signs mean outside, so either
// winding works, and values within 1e-6 count as lying on the edge.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    const float d1 = Vec2::Cross(b - a, p - a);
    const float d2 = Vec2::Cross(c - b, p - b);
    const float d3 = Vec2::Cross(a - c, p - c);
    const bool neg = d1 < -1e-6f || d2 < -1e-6f || d3 < -1e-6f;
    const bool pos = d1 > 1e-6f || d2 > 1e-6f || d3 > 1e-6f;
    return !(neg && pos);
}

float StreamArea(const VertexStream& s) {
    float area = 0;
    // Writing `i + 2 < size` avoids unsigned wraparound on short streams and ignores an incomplete
    // last triangle. Overlapping triangles are each counted in full.
    for (size_t i = 0; i + 2 < s.size(); i += 3)
        area += std::fabs(Vec2::Cross(s[i + 1].position - s[i].position, s[i + 2].position - s[i].position)) * 0.5f;
    return area;
}

}  // namespace Engine::Ui::RectMath
