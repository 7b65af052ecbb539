/*
 * Runs the interface's share of a frame: pointer dispatch, layout and the submission of canvases
 * to the renderer, all registered as hooks. Layout and drawing both start at the outermost
 * canvases and recurse through the node tree, so nested canvases are handled as part of the canvas
 * around them. While drawing, a context carries the canvas's sort key and the current clip down
 * the tree, and group alpha is multiplied along the way. The conversions from screen to canvas
 * space serve pointer handling in widgets.
 */
#include "ui/Ui.h"

#include <algorithm>
#include <cmath>

#include "core/ErrorBoundary.h"
#include "core/Frame.h"
#include "input/Platform.h"
#include "log/Log.h"
#include "render/DrawLayers.h"
#include "render/Renderer.h"
#include "text/Text.h"
#include "ui/Canvas.h"
#include "ui/ClipRect.h"
#include "ui/Graphic.h"
#include "ui/Group.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/Pointer.h"
#include "ui/PointerWorld.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

namespace Engine::Ui {

Vec2 ScreenSize() { return Platform::ScreenSize(); }

bool ScreenToWorldOnCanvas(const Canvas& canvas, Vec2 screen, Vec3* out) {
    if (canvas.Mode() == CanvasMode::Overlay) {
        *out = {screen.x, screen.y, 0};
        return true;
    }
    // The camera conversion yields x and y only; the depth is taken from the canvas node, which
    // puts the point on the canvas plane.
    Vec2 w;
    if (!Pointer::Detail::ScreenToWorld(screen, &w)) return false;
    *out = {w.x, w.y, canvas.GetNode().Position().z};
    return true;
}

bool ScreenToLocal(const Rectangle& rect, Vec2 screen, Vec2* out) {
    const Canvas* canvas = rect.GetCanvas();
    if (!canvas || !out) return false;
    // Outer canvas decides the space when canvases nest.
    for (const Canvas* c = canvas; c;) {
        canvas = c;
        // Each step starts at the parent of the canvas's node, so the walk moves strictly upwards
        // and stops at the outermost canvas.
        Node* p = c->GetNode().Parent();
        c = p ? p->FindAbove<Canvas>() : nullptr;
    }
    Vec3 world;
    if (!ScreenToWorldOnCanvas(*canvas, screen, &world)) return false;
    // A zero scale anywhere up the chain makes the rectangle a line: nothing maps into it.
    const Vec3 s = rect.GetNode().WorldScale();
    if (s.x == 0 || s.y == 0) return false;
    const Vec3 local = rect.GetNode().WorldToLocal(world);
    // A tiny scale passes the zero test above but can still overflow when inverted.
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
    *out = {local.x, local.y};
    return true;
}

namespace Detail {

namespace {
bool g_layoutDirty = true;
// Two flags, because the pointer hooks can be registered on their own, before a canvas asks for
// the rest.
bool g_hooked = false;
bool g_pointerHooked = false;

// Children before parents, so a list sees the final sizes of nested lists.
void LayoutNode(Node& n) {
    // An inactive subtree is skipped whole and keeps its last placement until a layout runs with
    // it active.
    if (!n.IsActive()) return;
    Rectangle* r = n.Find<Rectangle>();
    // A rectangle that changed parent since it was last placed is placed again.
    if (r && !r->IsCanvasRoot() && r->LastParent() != n.Parent()) r->Apply();
    // The node's own rectangle was placed on the way down; its group and fitter run on the way
    // back up, once the children have their sizes.
    for (size_t i = 0; i < n.ChildCount(); ++i) LayoutNode(*n.ChildAt(i));
    LayoutGroup* group = nullptr;
    for (size_t i = 0; i < n.ComponentCount(); ++i)
        if (auto* g = dynamic_cast<LayoutGroup*>(n.ComponentAt(i)); g && g->Enabled() && !g->IsDestroyed()) { group = g; break; }
    ContentFit* fit = n.Find<ContentFit>();
    if (fit && !fit->Enabled()) fit = nullptr;
    Vec2 preferred{};
    // Tells a measured size of zero apart from having nothing to measure. A fitter on a node with
    // neither a layout group nor a text is left unapplied, and a group takes precedence over a
    // text.
    bool havePreferred = false;
    if (group) {
        GuardedCall(&n, "layout", [&] { preferred = group->Arrange(); });
        havePreferred = true;
    } else if (fit) {
        if (Text* t = n.Find<Text>()) { preferred = t->PreferredSize(); havePreferred = true; }
    }
    if (fit && havePreferred) fit->Apply(preferred);
}

void RefreshCanvases() {
    for (Canvas* c : Canvas::All())
        if (c && !c->IsDestroyed() && c->NodePtr()) c->Refresh();
}

// Canvases are refreshed first so that hits are tested against their current state, since the
// layout phase is a separate hook.
void PointerPhase() {
    RefreshCanvases();
    Pointer::DispatchFrame();
}

// ---- drawing ------------------------------------------------------------------------------------

struct SubmitContext {
    DrawList* out = nullptr;
    const Canvas* canvas = nullptr;
    bool world = false;
    int layer = 0;
    int order = 0;
    float z = 0;
    uint64_t creation = 0;
    int sub = 0;
    bool scissorOn = false;
    Rect scissor;  // screen pixels
};

bool WorldToScreenPoint(Vec3 p, Vec2* out);

// Spans 0..10 and 8..18 give x 8 and width 2. Disjoint spans would give a negative width, which is
// raised to 0 so that SubmitNode can recognise an empty clip.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Rounds outwards so partly covered edge pixels are kept: x 10.4 with width 5.2 ends at 15.6 and
// becomes 10..16, a width of 6.
ScissorRect ToScissor(const Rect& r) {
    const int x0 = int(std::floor(r.x)), y0 = int(std::floor(r.y));
    const int x1 = int(std::ceil(r.x + r.w)), y1 = int(std::ceil(r.y + r.h));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Items of one canvas share layer, order, z and creation, which places the canvas as a unit among
// other drawables. The text path fills the same fields through its emit parameters instead.
void FillItemKey(DrawItem& item, SubmitContext& ctx, Node& n) {
    item.layer = ctx.layer;
    item.order = ctx.order;
    item.z = ctx.z;
    item.creation = ctx.creation;
    item.subLayer = 0;
    item.subOrder = ctx.sub++;
    item.subZ = 0;
    item.subCreation = 0;
    item.scissorOn = ctx.scissorOn;
    if (ctx.scissorOn) item.scissor = ToScissor(ctx.scissor);
    item.node = Handle<Node>(&n);
}

// The extra alpha scales opacity and leaves the colour channels alone: 0.8 with a tint alpha of
// 0.5 and a group alpha of 0.5 gives 0.2.
Color Multiply(Color c, Color tint, float alpha) {
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * alpha};
}

// Texts emit glyph items from their cached layout; other graphics copy their mesh into one item,
// transformed to world space. Both return early when there is nothing to draw, so no empty item is
// opened.
void SubmitGraphic(Graphic& g, Node& n, float alpha, SubmitContext& ctx) {
    DrawList& out = *ctx.out;
    if (auto* text = dynamic_cast<Text*>(&g)) {
        const TextLayout& layout = text->Layout();
        if (layout.glyphs.empty() && layout.sprites.empty()) return;
        TextStyle style = text->Style();
        // The group alpha is passed as 1 here because it travels separately in p.alpha;
        // multiplying it in as well would fade the text twice.
        style.color = Multiply(text->GetColor(), text->Tint(), 1);
        TextEmitParams p;
        p.format = VertexFormat::Interface;
        const Vec3 o = n.LocalToWorld({0, 0, 0});
        const Vec3 ax = n.LocalToWorld({1, 0, 0}) - o;
        const Vec3 ay = n.LocalToWorld({0, 1, 0}) - o;
        p.origin = {o.x, o.y};
        p.axisX = {ax.x, ax.y};
        p.axisY = {ay.x, ay.y};
        p.z = o.z;
        p.alpha = alpha;
        p.material = text->GetMaterial();
        p.layer = ctx.layer;
        p.order = ctx.order;
        p.creation = ctx.creation;
        p.scissorOn = ctx.scissorOn;
        if (ctx.scissorOn) p.scissor = ToScissor(ctx.scissor);
        p.node = Handle<Node>(&n);
        // Emitting can append several items, so the count is remembered and the new ones get their
        // keys in the loop further down.
        const size_t before = out.Items().size();
        // Shadow, then the outline ring, then the glyphs: copies of the same layout in one colour.
        auto copy = [&](Color c, Vec2 offset) {
            TextStyle cs = style;
            // Scaled by the label's own alpha, so shadow and outline fade with the glyphs: a
            // shadow alpha of 0.5 on a half-transparent label gives 0.25.
            cs.color = {c.r, c.g, c.b, c.a * style.color.a};
            TextEmitParams cp = p;
            // The offset is in the node's local units and goes through its axes, so it turns and
            // scales with the label: (3, -3) at scale 2 becomes (6, -6).
            cp.origin = p.origin + p.axisX * offset.x + p.axisY * offset.y;
            EmitText(layout, cs, cp, out);
        };
        if (text->ShadowColor().a > 0) copy(text->ShadowColor(), text->ShadowOffset());
        if (const float w = text->OutlineWidth(); w > 0) {
            // Brings the diagonal copies to the same distance as the straight ones: for width 2, d
            // is about 1.414, and a step of 1.414 on both axes is 2 long.
            const float d = w * 0.7071f;
            const Vec2 ring[8] = {{w, 0}, {-w, 0}, {0, w}, {0, -w}, {d, d}, {-d, d}, {d, -d}, {-d, -d}};
            for (const Vec2& o : ring) copy(text->OutlineColor(), o);
        }
        EmitText(layout, style, p, out);
        for (size_t i = before; i < out.Items().size(); ++i) {
            DrawItem& item = out.Items()[i];
            // The sort depth is the canvas's, as for meshes, while p.z gave the emitter the node's
            // own depth.
            item.z = ctx.z;
            item.subOrder = ctx.sub++;
        }
        return;
    }
    const VertexStream& mesh = g.Mesh();
    if (mesh.empty()) return;
    std::shared_ptr<Texture> texture;
    MaterialPtr material;
    if (auto* img = dynamic_cast<Image*>(&g)) {
        texture = img->DrawTexture();
        material = img->GetMaterial();
    } else if (auto* raw = dynamic_cast<TextureImage*>(&g)) {
        texture = raw->GetTexture();
        material = raw->GetMaterial();
    }
    DrawItem& item = out.BeginItem(VertexFormat::Interface);
    item.texture = texture;
    item.material = material;
    FillItemKey(item, ctx, n);
    const Color tint = g.Tint();
    // The node's transform is affine in x/y (rotation about z, scale): three points give it, so
    // each vertex costs a multiply-add instead of a walk up the tree.
    const Vec3 o = n.LocalToWorld({0, 0, 0});
    const Vec3 ax = n.LocalToWorld({1, 0, 0}) - o;
    const Vec3 ay = n.LocalToWorld({0, 1, 0}) - o;
    // Mesh vertices are used in sequence without sharing, so the index is a running count that
    // restarts at 0 for each item.
    uint32_t idx = 0;
    for (const Vertex& v : mesh) {
        UiVertex uv;
        uv.position = o + ax * v.position.x + ay * v.position.y;
        uv.color = Multiply(v.color, tint, alpha);
        uv.uv0 = v.uv0;
        uv.uv1 = v.uv1;
        uv.uv2 = v.uv2;
        out.Push(uv);
        out.PushIndex(idx++);
    }
    out.EndItem();
}

void SubmitNode(Node& n, float parentAlpha, SubmitContext ctx, int depth) {
    if (!n.IsActive()) return;
    float alpha = parentAlpha;
    // Alpha multiplies down the tree: a group at 0.5 inside another at 0.5 draws at 0.25.
    for (size_t i = 0; i < n.ComponentCount(); ++i)
        if (auto* grp = dynamic_cast<Group*>(n.ComponentAt(i)); grp && grp->Enabled() && !grp->IsDestroyed())
            alpha *= grp->Alpha();
    if (alpha <= 0) return;  // invisible subtrees still take hits, but draw nothing
    // Clips are gathered before the graphics loop, so a clip also cuts graphics on its own node.
    // The context is passed by value, which confines the narrowed clip to this subtree and leaves
    // siblings with the parent's.
    for (size_t i = 0; i < n.ComponentCount(); ++i) {
        auto* clip = dynamic_cast<ClipRect*>(n.ComponentAt(i));
        if (!clip || !clip->Enabled() || clip->IsDestroyed()) continue;
        // On an overlay canvas world units are already screen pixels, so the bounds serve as they
        // are; a world canvas needs the conversion below.
        Rect r = clip->WorldBounds();
        if (ctx.world) {
            // Corners through the camera to pixels.
            Vec2 a, b;
            if (!WorldToScreenPoint({r.x, r.y, 0}, &a) || !WorldToScreenPoint({r.x + r.w, r.y + r.h, 0}, &b)) continue;
            r = {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
        }
        ctx.scissor = ctx.scissorOn ? Intersect(ctx.scissor, r) : r;
        ctx.scissorOn = true;
    }
    if (ctx.scissorOn && (ctx.scissor.w <= 0 || ctx.scissor.h <= 0)) return;  // clipped away
    for (size_t i = 0; i < n.ComponentCount(); ++i) {
        auto* g = dynamic_cast<Graphic*>(n.ComponentAt(i));
        if (!g || !g->Enabled() || g->IsDestroyed()) continue;
        GuardedCall(&n, "interface mesh", [&] { SubmitGraphic(*g, n, alpha, ctx); });
    }
    for (size_t i = 0; i < n.ChildCount(); ++i) SubmitNode(*n.ChildAt(i), alpha, ctx, depth + 1);
}

// Returns a static vector that is refilled on each call, so the result must be used before the
// next call. Nested canvases are left out because SubmitNode reaches them through the outer
// canvas; listing them would draw them twice.
std::vector<Canvas*>& SortedOverlays() {
    static std::vector<Canvas*> v;
    v.clear();
    for (Canvas* c : Canvas::All())
        if (c && !c->IsDestroyed() && c->Enabled() && c->NodePtr() && c->GetNode().IsActive() && !c->IsNested() &&
            c->Mode() == CanvasMode::Overlay)
            v.push_back(c);
    // Serials are unique, so the order is total and a plain sort gives what a stable one would,
    // without the stable sort's temporary buffer every frame.
    std::sort(v.begin(), v.end(), [](const Canvas* a, const Canvas* b) {
        if (a->SortOrder() != b->SortOrder()) return a->SortOrder() < b->SortOrder();
        return a->Serial() < b->Serial();
    });
    return v;
}

void SubmitOverlays(DrawList& out, bool upper) {
    const int split = Render::OverlaySplitOrder();
    for (Canvas* c : SortedOverlays()) {
        // Each overlay falls into exactly one of the two passes: with a split of 100, sort order
        // 99 goes to the lower and 100 to the upper.
        if ((c->SortOrder() >= split) != upper) continue;
        SubmitContext ctx;
        ctx.out = &out;
        ctx.canvas = c;
        ctx.creation = c->Serial();
        SubmitNode(c->GetNode(), 1.0f, ctx, 0);
    }
}

void SubmitLower(DrawList& out, const PassView&) { SubmitOverlays(out, false); }
void SubmitUpper(DrawList& out, const PassView&) { SubmitOverlays(out, true); }

void SubmitWorldCanvases(DrawList& out, const PassView& view) {
    for (Canvas* c : Canvas::All()) {
        if (!c || c->IsDestroyed() || !c->Enabled() || !c->NodePtr() || !c->GetNode().IsActive() || c->IsNested() ||
            c->Mode() != CanvasMode::World)
            continue;
        // Layer 5 tests bit 5 of the mask; the & 31 keeps the shift within the 32 bits.
        if (!(view.cullingMask & (1u << (c->GetNode().Layer() & 31)))) continue;
        SubmitContext ctx;
        ctx.out = &out;
        ctx.canvas = c;
        ctx.world = true;
        ctx.layer = DrawLayers::Index(c->DrawLayer());
        ctx.order = c->DrawOrder();
        ctx.z = c->GetNode().Position().z;
        // Canvases sort among world drawables by their own creation order; a high bit keeps them
        // apart from sprite counters without colliding.
        ctx.creation = (uint64_t(1) << 62) + c->Serial();
        SubmitNode(c->GetNode(), 1.0f, ctx, 0);
    }
}

void ResetUi() {
    Pointer::Reset();
    g_layoutDirty = true;
}

bool WorldToScreenPoint(Vec3 p, Vec2* out) {
    const PassView v = Render::CurrentWorldView();
    if (v.halfHeight <= 0 || v.pixelHeight <= 0) return false;
    // Pixels per world unit: a half height of 5 shown on 1000 pixels gives 100, so a point one
    // unit right of the view centre lands 100 pixels right of the middle. Depth does not enter
    // into it.
    const float k = float(v.pixelHeight) / (2 * v.halfHeight);
    *out = {(p.x - v.center.x) * k + v.pixelWidth * 0.5f, (p.y - v.center.y) * k + v.pixelHeight * 0.5f};
    return true;
}

}  // namespace

void MarkLayoutDirty() { g_layoutDirty = true; }

void LayoutPhase() {
    for (Canvas* c : Canvas::All())
        if (c && !c->IsDestroyed() && c->NodePtr() && !c->IsNested() && c->GetNode().IsActive()) {
            // The canvas is refreshed before its tree is walked, because the rectangles below are
            // placed relative to it.
            c->Refresh();
            LayoutNode(c->GetNode());
        }
    g_layoutDirty = false;
}

// The flag makes repeated calls harmless, so the frame loop and EnsureHooks can both call this in
// either order without dispatching pointers twice a frame.
void EnsurePointerHooks() {
    if (g_pointerHooked) return;
    g_pointerHooked = true;
    Frame::AddPhaseHook(Phase::Pointer, &PointerPhase);
    Frame::AddTeardownHook(&Pointer::Reset, Frame::TeardownStage::AfterFree);
    Frame::AddResetHook(&ResetUi);
}

void EnsureHooks() {
    if (g_hooked) return;
    g_hooked = true;
    EnsurePointerHooks();
    Frame::AddPhaseHook(Phase::Layout, &LayoutPhase);
    Render::AddSubmitter(RenderPass::OverlayLower, &SubmitLower);
    Render::AddSubmitter(RenderPass::OverlayUpper, &SubmitUpper);
    Render::AddSubmitter(RenderPass::World, &SubmitWorldCanvases);
    Render::EnsureHooked();
}

}  // namespace Detail

void RebuildAll() {
    Detail::EnsureHooks();
    // Twice: a content fitter that grows a parent can move a nested list placed in the first pass.
    Detail::LayoutPhase();
    Detail::LayoutPhase();
    for (Canvas* c : Canvas::All()) {
        if (!c || c->IsDestroyed() || !c->NodePtr()) continue;
        std::vector<Graphic*> graphics;
        c->GetNode().FindAllBelow<Graphic>(graphics, false);
        for (Graphic* g : graphics) {
            // Mesh() is called for its side effect: marking the graphic dirty first makes the call
            // rebuild now instead of at the next draw.
            g->MarkDirty();
            (void)g->Mesh();
        }
    }
}

}  // namespace Engine::Ui
