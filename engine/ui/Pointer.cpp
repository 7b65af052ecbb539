#include "ui/Pointer.h"

#include <algorithm>
#include <cmath>

#include "core/ErrorBoundary.h"
#include "log/Log.h"
#include "ui/Canvas.h"
#include "ui/ClipRect.h"
#include "ui/Gestures.h"
#include "ui/Graphic.h"
#include "ui/Group.h"
#include "ui/PointerWorld.h"
#include "ui/Rectangle.h"
#include "ui/Ui.h"

namespace Engine {

const char* PointerKindName(PointerKind k) {
    switch (k) {
        case PointerKind::Enter: return "Enter";
        case PointerKind::Exit: return "Exit";
        case PointerKind::Down: return "Down";
        case PointerKind::Up: return "Up";
        case PointerKind::Click: return "Click";
        case PointerKind::DragBegin: return "DragBegin";
        case PointerKind::Drag: return "Drag";
        case PointerKind::DragEnd: return "DragEnd";
        case PointerKind::Scroll: return "Scroll";
    }
    return "?";
}

namespace Ui::Pointer {

namespace {

float g_dragThreshold = 10.0f;

struct PointerState {
    int id = kMouseId;
    bool live = false;
    bool pressed = false;
    bool dragging = false;
    bool seenThisFrame = false;
    bool started = false;      // has had a sample (so lastPosition means something)
    Vec2 position, lastPosition, pressPosition;
    Handle<Node> pressHit;     // the node hit at the press, where a drag handler is searched
    Handle<Node> pressTarget;  // receives Up, and Click when released over it
    Handle<Node> dragTarget;
    std::vector<Handle<Node>> hovered;  // leaf first
};

std::vector<PointerState>& States() {
    static std::vector<PointerState> states;
    return states;
}

PointerState& StateFor(int id) {
    auto& states = States();
    for (auto& s : states)
        if (s.live && s.id == id) return s;
    for (auto& s : states)
        if (!s.live) { s = PointerState{}; s.id = id; s.live = true; return s; }
    states.emplace_back();
    states.back().id = id;
    states.back().live = true;
    return states.back();
}

PointerState* Find(int id) {
    for (auto& s : States())
        if (s.live && s.id == id) return &s;
    return nullptr;
}

// ---- hit testing --------------------------------------------------------------------------------

void VisitInterface(Node& n, const Vec3& world, Canvas* canvas, std::vector<Hit>& out) {
    if (!n.IsActive()) return;
    // One pass over the components: a group that lets pointers through hides the whole subtree,
    // and nothing under a clip takes hits outside it.
    Graphic* target = nullptr;
    for (size_t i = 0; i < n.ComponentCount(); ++i) {
        Component* c = n.ComponentAt(i);
        if (!c->Enabled() || c->IsDestroyed()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c)) {
            if (!target && g->PointerTarget()) target = g;
        } else if (auto* grp = dynamic_cast<Group*>(c)) {
            if (!grp->BlocksPointer()) return;
        } else if (auto* clip = dynamic_cast<ClipRect*>(c)) {
            if (!clip->ContainsWorld(world)) return;
        }
    }
    // Reverse draw order: children drawn later are nearer, and children draw after their parent.
    for (size_t i = n.ChildCount(); i-- > 0;) VisitInterface(*n.ChildAt(i), world, canvas, out);
    if (!target) return;
    const Rectangle* r = target->Rect();
    if (!r) return;
    const Rect lr = r->LocalRect();
    if (!(std::fabs(lr.w) > 0 && std::fabs(lr.h) > 0)) return;
    // A graphic scaled to nothing covers nothing (its inverse transform would map every point
    // onto its pivot).
    const Vec3 scale = n.WorldScale();
    if (scale.x == 0 || scale.y == 0) return;
    const Vec3 local = n.WorldToLocal(world);
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return;
    const Rect norm{std::min(lr.x, lr.x + lr.w), std::min(lr.y, lr.y + lr.h), std::fabs(lr.w), std::fabs(lr.h)};
    if (!norm.Contains({local.x, local.y}) || !target->HitLocal({local.x, local.y})) return;
    out.push_back(Hit{&n, true, canvas, world});
}

std::vector<Canvas*>& CanvasScratch() {
    static std::vector<Canvas*> v;
    return v;
}

bool CanvasUsable(const Canvas* c) {
    return c && !c->IsDestroyed() && c->Enabled() && c->NodePtr() && c->GetNode().IsActive() && !c->IsNested();
}

}  // namespace

float DragThreshold() { return g_dragThreshold; }
void SetDragThreshold(float px) {
    if (!(std::isfinite(px) && px >= 0)) {
        Log::Warning("Pointer drag threshold {} refused, kept {}", px, g_dragThreshold);
        return;
    }
    g_dragThreshold = px;
}

void HitAll(Vec2 screen, std::vector<Hit>& out) {
    out.clear();
    auto& canvases = CanvasScratch();
    canvases.clear();
    for (Canvas* c : Canvas::All())
        if (CanvasUsable(c) && c->Mode() == CanvasMode::Overlay) canvases.push_back(c);
    // Highest sort order first; among equals the one created later draws later, so it is nearer.
    std::sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        if (a->SortOrder() != b->SortOrder()) return a->SortOrder() > b->SortOrder();
        return a->Serial() > b->Serial();
    });
    const Vec3 screenWorld{screen.x, screen.y, 0};
    for (Canvas* c : canvases) VisitInterface(c->GetNode(), screenWorld, c, out);

    // World-space canvases, nearest the camera first.
    canvases.clear();
    for (Canvas* c : Canvas::All())
        if (CanvasUsable(c) && c->Mode() == CanvasMode::World) canvases.push_back(c);
    if (!canvases.empty()) {
        std::sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
            const float za = a->GetNode().Position().z, zb = b->GetNode().Position().z;
            if (za != zb) return za < zb;  // the camera looks along +z from z -10
            return a->Serial() > b->Serial();
        });
        Vec2 worldXY;
        if (Detail::ScreenToWorld(screen, &worldXY))
            for (Canvas* c : canvases)
                VisitInterface(c->GetNode(), {worldXY.x, worldXY.y, c->GetNode().Position().z}, c, out);
    }

    // World colliders, in the physics query's order (world z ascending, then creation order).
    Detail::AppendColliderHits(screen, out);
}

bool IsOverInterface(Vec2 screen) {
    static std::vector<Hit> hits;
    HitAll(screen, hits);
    return !hits.empty() && hits.front().fromInterface;
}

// ---- dispatch -----------------------------------------------------------------------------------

namespace {

bool Accepts(Component* c, PointerReceiver* r) {
    if (!c->IsActiveAndEnabled() || !r->AcceptsPointer()) return false;
    return Group::EffectiveInteractive(c->GetNode());
}

bool NodeHandles(const Node& n, uint32_t mask) {
    for (size_t i = 0; i < n.ComponentCount(); ++i) {
        Component* c = n.ComponentAt(i);
        auto* r = dynamic_cast<PointerReceiver*>(c);
        if (r && (r->PointerKinds() & mask) && Accepts(c, r)) return true;
    }
    return false;
}

Node* FindHandler(Node* from, uint32_t mask) {
    for (Node* n = from; n; n = n->Parent())
        if (NodeHandles(*n, mask)) return n;
    return nullptr;
}

void Send(Node* n, PointerKind kind, const PointerState& st, Vec2 delta) {
    if (!n || !n->IsActive()) return;
    PointerEvent ev;
    ev.kind = kind;
    ev.pointerId = st.id;
    ev.position = st.position;
    ev.delta = delta;
    ev.pressPosition = st.pressPosition;
    const uint32_t bit = PointerBit(kind);
    // Endings reach a receiver that stopped accepting pointers after the interaction began, so it
    // can let go of what it holds (a dragged preview, a pressed look); nothing new starts there.
    const bool ending = kind == PointerKind::Up || kind == PointerKind::DragEnd || kind == PointerKind::Exit;
    // Handlers may add or remove components; walk by index and re-check the bound each step.
    for (size_t i = 0; i < n->ComponentCount(); ++i) {
        Component* c = n->ComponentAt(i);
        auto* r = dynamic_cast<PointerReceiver*>(c);
        if (!r || !(r->PointerKinds() & bit)) continue;
        if (ending ? !c->IsActiveAndEnabled() : !Accepts(c, r)) continue;
        GuardedCall(n, PointerKindName(kind), [&] { c->OnPointer(ev); });
    }
}

bool ChainContains(Node* leaf, Node* target) {
    for (Node* n = leaf; n; n = n->Parent())
        if (n == target) return true;
    return false;
}

std::vector<Node*>& ChainScratch() {
    static std::vector<Node*> v;
    return v;
}

void UpdateHover(PointerState& st, Node* leaf) {
    auto& next = ChainScratch();
    next.clear();
    for (Node* n = leaf; n; n = n->Parent()) next.push_back(n);
    // Exits, innermost first, for nodes that left the chain.
    for (auto& h : st.hovered) {
        Node* n = h.Get();
        if (!n) continue;
        if (std::find(next.begin(), next.end(), n) == next.end()) Send(n, PointerKind::Exit, st, {});
    }
    // Enters, outermost first, for nodes that joined it.
    for (size_t i = next.size(); i-- > 0;) {
        Node* n = next[i];
        bool was = false;
        for (auto& h : st.hovered)
            if (h.Get() == n) { was = true; break; }
        if (!was) Send(n, PointerKind::Enter, st, {});
    }
    st.hovered.clear();
    for (Node* n : next) st.hovered.emplace_back(n);
}

void Press(PointerState& st, Node* top) {
    st.pressed = true;
    st.dragging = false;
    st.pressPosition = st.position;
    st.pressHit = Handle<Node>(top);
    Node* target = FindHandler(top, kPointerPressKinds);
    st.pressTarget = Handle<Node>(target);
    st.dragTarget.Reset();
    if (target) Send(target, PointerKind::Down, st, {});
}

void Move(PointerState& st) {
    const Vec2 delta = st.position - st.lastPosition;
    if (!st.dragging) {
        const Vec2 travel = st.position - st.pressPosition;
        if (travel.SqrLength() <= g_dragThreshold * g_dragThreshold) return;
        Node* target = FindHandler(st.pressHit.Get(), kPointerDragKinds);
        if (!target) return;
        st.dragging = true;
        st.dragTarget = Handle<Node>(target);
        Send(target, PointerKind::DragBegin, st, delta);
        Send(st.dragTarget.Get(), PointerKind::Drag, st, delta);
        return;
    }
    if (delta.x != 0 || delta.y != 0) Send(st.dragTarget.Get(), PointerKind::Drag, st, delta);
}

void Release(PointerState& st, Node* top, bool canceled) {
    const Vec2 delta = st.position - st.lastPosition;
    Node* target = st.pressTarget.Get();
    if (target) Send(target, PointerKind::Up, st, delta);
    // A click needs the release over the press target, and no drag in between.
    target = st.pressTarget.Get();
    if (!canceled && !st.dragging && target && ChainContains(top, target)) Send(target, PointerKind::Click, st, delta);
    if (st.dragging) Send(st.dragTarget.Get(), PointerKind::DragEnd, st, delta);
    st.pressed = false;
    st.dragging = false;
    st.pressHit.Reset();
    st.pressTarget.Reset();
    st.dragTarget.Reset();
}

std::vector<Hit>& HitScratch() {
    static std::vector<Hit> v;
    return v;
}

}  // namespace

void Feed(const Sample& s) {
    if (!std::isfinite(s.position.x) || !std::isfinite(s.position.y)) return;
    PointerState& st = StateFor(s.id);
    st.seenThisFrame = true;
    st.position = s.position;
    if (!st.started) { st.started = true; st.lastPosition = s.position; }
    auto& hits = HitScratch();
    HitAll(s.position, hits);
    Node* top = hits.empty() ? nullptr : hits.front().node;

    if (s.hoverAlways || s.pressed) UpdateHover(st, top);
    if (st.pressed && s.released && s.pressed && s.held) {
        // Up, then down again, between two snapshots: the old press ends where the pointer was
        // last seen, then the new one begins here.
        const Vec2 now = st.position;
        st.position = st.lastPosition;
        HitAll(st.position, hits);
        Release(st, hits.empty() ? nullptr : hits.front().node, false);
        st.position = now;
        HitAll(now, hits);
        top = hits.empty() ? nullptr : hits.front().node;
        Press(st, top);
    } else {
        if (st.pressed && !s.pressed) Move(st);
        if (s.pressed) {
            if (st.pressed) Release(st, top, true);  // a press without a release: drop the old one
            Press(st, top);
        }
        // Down and up within one snapshot (a quick tap) count as a click here.
        if ((s.released || s.canceled) && st.pressed) Release(st, top, s.canceled);
    }
    if (s.wheel != 0) {
        if (Node* target = FindHandler(top, PointerBit(PointerKind::Scroll)))
            Send(target, PointerKind::Scroll, st, {0, s.wheel});
    }
    if ((s.released || s.canceled) && !s.hoverAlways) UpdateHover(st, nullptr);
    st.lastPosition = s.position;
    if (!s.hoverAlways && !st.pressed) st.live = false;  // a finished touch leaves nothing behind
}

Node* Hovered(int id) {
    PointerState* s = Find(id);
    if (!s) return nullptr;
    for (auto& h : s->hovered)
        if (Node* n = h.Get()) return n;
    return nullptr;
}
Node* PressTarget(int id) {
    PointerState* s = Find(id);
    return s ? s->pressTarget.Get() : nullptr;
}
bool IsDragging(int id) {
    PointerState* s = Find(id);
    return s && s->dragging;
}
bool IsPressed(int id) {
    PointerState* s = Find(id);
    return s && s->pressed;
}

void Reset() {
    States().clear();
    Gestures::Detail::Reset();
}

namespace Detail {
// Touches that disappeared from the snapshot without an end phase are canceled.
void CancelUnseen() {
    for (auto& st : States()) {
        if (!st.live || st.id == kMouseId) continue;
        if (!st.seenThisFrame) {
            Release(st, nullptr, true);
            UpdateHover(st, nullptr);
            st.live = false;
        }
    }
}
void MarkUnseen() {
    for (auto& st : States()) st.seenThisFrame = false;
}
}  // namespace Detail

}  // namespace Ui::Pointer
}  // namespace Engine
