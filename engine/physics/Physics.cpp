#include "physics/Physics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "physics/PhysicsInternal.h"

namespace Engine {
namespace PhysicsDetail {
// The cache's own fields on each collider (a friend of Collider).
struct Filing {
    static constexpr uint32_t NotQueued = Collider::NotQueued;
    static uint32_t& QueueIndex(Collider& c) { return c._queueIndex; }
    static int8_t& QueueLayer(Collider& c) { return c._queueLayer; }
    static int8_t& Layer(Collider& c) { return c._filedLayer; }
    static uint32_t& Index(Collider& c) { return c._filedIndex; }
    static bool& Circle(Collider& c) { return c._filedCircle; }
    static std::vector<Vec2>& Points(Collider& c) { return c._worldPoints; }
};
}  // namespace PhysicsDetail

namespace {
using Filing = PhysicsDetail::Filing;

// The world shapes of every counting collider, filed by layer in creation order, so a query reads
// flat arrays. They are kept up to date by the changes alone: the core reports every node carrying
// a collider that moves (itself or an ancestor), is (de)activated, enabled or disabled,
// re-layered, destroyed or given a collider, and a collider reports its own shape and sensor
// changes. Each reported collider is queued once, on the layer it is on now, and the next query
// asking for that layer refiles exactly the queued ones (counts or not, its shape now). A query's
// bookkeeping therefore costs what changed on its layers since, however many colliders there are:
// characters move every frame between their rays, a ray asks for the other side only, and damage
// numbers, effects and pooled objects come and go all the time without a collider among them.
struct CircleMeta {
    float z;
    bool sensor;
    uint64_t order;
    Collider* collider;
};
struct CircleList {
    std::vector<float> x, y, r;
    std::vector<CircleMeta> meta;
    size_t size() const { return x.size(); }
    void insert(size_t at, float cx, float cy, float cr, const CircleMeta& m) {
        x.insert(x.begin() + std::ptrdiff_t(at), cx);
        y.insert(y.begin() + std::ptrdiff_t(at), cy);
        r.insert(r.begin() + std::ptrdiff_t(at), cr);
        meta.insert(meta.begin() + std::ptrdiff_t(at), m);
    }
    void erase(size_t at) {
        x.erase(x.begin() + std::ptrdiff_t(at));
        y.erase(y.begin() + std::ptrdiff_t(at));
        r.erase(r.begin() + std::ptrdiff_t(at));
        meta.erase(meta.begin() + std::ptrdiff_t(at));
    }
};
struct PolyEntry {
    float minX, minY, maxX, maxY, z;
    const Vec2* points;  // the collider's world outline (Filing::Points), refreshed with the entry
    uint32_t count;
    uint64_t order;
    Collider* collider;
    bool sensor;
};
struct Candidate {
    float z;
    uint64_t order;
    Collider* collider;
};

struct Registry {
    size_t alive = 0;
    uint64_t nextOrder = 0;
    std::array<std::vector<Collider*>, 32> queues;  // per layer: reported since its last query
    uint32_t queuedLayers = 0;                      // layers with a non-empty queue
    uint32_t circleLayers = 0, polyLayers = 0;  // layers with entries
    std::array<CircleList, 32> circles;
    std::array<std::vector<PolyEntry>, 32> polys;
    std::vector<Candidate> candidates;
};
Registry& R() {
    // Never destroyed: colliders owned by other statics may unregister during program exit.
    static Registry* r = new Registry;
    return *r;
}

// Where a collider of that creation order goes in its layer's list, sorted by order.
size_t CircleSlot(const CircleList& l, uint64_t order) {
    return size_t(std::lower_bound(l.meta.begin(), l.meta.end(), order,
                                   [](const CircleMeta& m, uint64_t o) { return m.order < o; }) -
                  l.meta.begin());
}
size_t PolySlot(const std::vector<PolyEntry>& l, uint64_t order) {
    return size_t(std::lower_bound(l.begin(), l.end(), order,
                                   [](const PolyEntry& e, uint64_t o) { return e.order < o; }) -
                  l.begin());
}
// After an insertion or removal at `from`, the entries behind it moved by one: each collider keeps
// its own index, so refiling one in place needs no search (joining and leaving are the rare case).
void Renumber(const CircleList& l, size_t from) {
    for (size_t i = from, n = l.size(); i < n; ++i) Filing::Index(*l.meta[i].collider) = uint32_t(i);
}
void Renumber(const std::vector<PolyEntry>& l, size_t from) {
    for (size_t i = from, n = l.size(); i < n; ++i) Filing::Index(*l[i].collider) = uint32_t(i);
}

void Unfile(Registry& r, Collider& c) {
    const int layer = Filing::Layer(c);
    if (layer < 0) return;
    const uint32_t bit = 1u << layer;
    const size_t at = Filing::Index(c);
    if (Filing::Circle(c)) {
        CircleList& l = r.circles[size_t(layer)];
        l.erase(at);
        Renumber(l, at);
        if (!l.size()) r.circleLayers &= ~bit;
    } else {
        std::vector<PolyEntry>& l = r.polys[size_t(layer)];
        l.erase(l.begin() + std::ptrdiff_t(at));
        Renumber(l, at);
        if (l.empty()) r.polyLayers &= ~bit;
    }
    Filing::Layer(c) = -1;
}

void Dequeue(Registry& r, Collider& c) {
    uint32_t& at = Filing::QueueIndex(c);
    if (at == Filing::NotQueued) return;
    const size_t layer = size_t(Filing::QueueLayer(c));
    std::vector<Collider*>& q = r.queues[layer];
    Collider* last = q.back();
    q[at] = last;
    Filing::QueueIndex(*last) = at;
    q.pop_back();
    if (q.empty()) r.queuedLayers &= ~(1u << layer);
    at = Filing::NotQueued;
}

// Queues the collider for the next query of the layer it is on now. One that went over to another
// layer leaves its old one at once, so a query there no longer finds it. One not yet on a node is
// reported again when it is attached.
void Queue(Registry& r, Collider& c) {
    const Node* node = c.NodePtr();
    if (!node) return;
    const int layer = node->Layer() & 31;
    if (Filing::Layer(c) >= 0 && Filing::Layer(c) != layer) Unfile(r, c);
    if (Filing::QueueIndex(c) != Filing::NotQueued) {
        if (Filing::QueueLayer(c) == layer) return;
        Dequeue(r, c);
    }
    std::vector<Collider*>& q = r.queues[size_t(layer)];
    Filing::QueueIndex(c) = uint32_t(q.size());
    Filing::QueueLayer(c) = int8_t(layer);
    q.push_back(&c);
    r.queuedLayers |= 1u << layer;
}

// Files the collider as it stands now: out if it does not count or its shape is empty, else on its
// layer with its current world shape, in place when it stays where it was.
void Refile(Registry& r, Collider& c, PhysicsDetail::WorldShape& w) {
    int layer = -1;
    std::vector<Vec2>& points = Filing::Points(c);
    if (c.Counts() && !c.IsEmpty()) {
        points.clear();
        PhysicsDetail::ComputeWorldShape(c, w, points);
        if (!w.empty) layer = c.Layer() & 31;
    }
    const bool circle = layer >= 0 && w.circle;
    if (Filing::Layer(c) >= 0 && (Filing::Layer(c) != layer || Filing::Circle(c) != circle)) Unfile(r, c);
    if (layer < 0) return;
    const size_t li = size_t(layer);
    const bool placed = Filing::Layer(c) == layer;
    if (circle) {
        CircleList& l = r.circles[li];
        if (placed) {
            const size_t at = Filing::Index(c);
            l.x[at] = w.center.x;
            l.y[at] = w.center.y;
            l.r[at] = w.radius;
            l.meta[at].z = w.z;
            l.meta[at].sensor = c.IsSensor();
        } else {
            const size_t at = CircleSlot(l, c.CreationOrder());
            l.insert(at, w.center.x, w.center.y, w.radius, {w.z, c.IsSensor(), c.CreationOrder(), &c});
            Renumber(l, at);
            r.circleLayers |= 1u << layer;
        }
    } else {
        std::vector<PolyEntry>& l = r.polys[li];
        const PolyEntry e{w.minX, w.minY, w.maxX, w.maxY, w.z, points.data(), uint32_t(points.size()),
                          c.CreationOrder(), &c, c.IsSensor()};
        if (placed) {
            l[Filing::Index(c)] = e;
        } else {
            const size_t at = PolySlot(l, c.CreationOrder());
            l.insert(l.begin() + std::ptrdiff_t(at), e);
            Renumber(l, at);
            r.polyLayers |= 1u << layer;
        }
    }
    Filing::Layer(c) = int8_t(layer);
    Filing::Circle(c) = circle;
}

// The core's report: the colliders on the node may have moved or changed their standing.
void NodeChanged(Node& node) {
    Registry& r = R();
    for (size_t i = 0, n = node.ComponentCount(); i < n; ++i) {
        Component* c = node.ComponentAt(i);
        if (c->Marks() & Component::ColliderMark) Queue(r, *static_cast<Collider*>(c));
    }
}

// Brings the layers of the mask up to date: their colliders reported since, and only those. The
// other layers may stay behind and must not be read.
Registry& Ready(uint32_t mask) {
    Registry& r = R();
    if (uint32_t due = mask & r.queuedLayers) {
        PhysicsDetail::WorldShape w;
        for (uint32_t m = due; m; m &= m - 1) {
            std::vector<Collider*>& q = r.queues[size_t(std::countr_zero(m))];
            for (Collider* c : q) {
                Filing::QueueIndex(*c) = Filing::NotQueued;
                Refile(r, *c, w);
            }
            q.clear();
        }
        r.queuedLayers &= ~due;
    }
    // Later moves report their subtrees anew (those still queued stay queued, once).
    Detail::moveSeen = Detail::moveCounter;
    return r;
}

// Layers of the mask holding circles / polygons right now.
uint32_t CircleLayers(const Registry& r, uint32_t mask) { return mask & r.circleLayers; }
uint32_t PolyLayers(const Registry& r, uint32_t mask) { return mask & r.polyLayers; }

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Slab test of the segment origin + t·dir, t in [0, maxT], against a box.
bool SegmentTouchesBox(Vec2 o, Vec2 d, float maxT, const PolyEntry& e) {
    float t0 = 0, t1 = maxT;
    const float lo[2] = {e.minX, e.minY}, hi[2] = {e.maxX, e.maxY}, oo[2] = {o.x, o.y}, dd[2] = {d.x, d.y};
    for (int a = 0; a < 2; ++a) {
        if (std::fabs(dd[a]) < 1e-12f) {
            if (oo[a] < lo[a] || oo[a] > hi[a]) return false;
            continue;
        }
        float inv = 1.0f / dd[a];
        float ta = (lo[a] - oo[a]) * inv, tb = (hi[a] - oo[a]) * inv;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

struct Best {
    bool found = false;
    float t;
    float z = 0;
    uint64_t order = 0;
    Collider* collider = nullptr;
    // Equal distances: lower z first, then the earlier collider.
    bool Beats(float nt, float nz, uint64_t no) const {
        if (!found) return nt <= t;
        if (nt != t) return nt < t;
        return nz < z || (nz == z && no < order);
    }
    void Take(float nt, float nz, uint64_t no, Collider* c) {
        found = true;
        t = nt;
        z = nz;
        order = no;
        collider = c;
    }
};

size_t Finish(Registry& r, std::span<Collider*> out) {
    auto& v = r.candidates;
    std::sort(v.begin(), v.end(), [](const Candidate& a, const Candidate& b) {
        return a.z < b.z || (a.z == b.z && a.order < b.order);
    });
    size_t n = std::min(v.size(), out.size());
    for (size_t i = 0; i < n; ++i) out[i] = v[i].collider;
    return n;
}

void CollectPoint(Registry& r, Vec2 p, HitFilter f) {
    r.candidates.clear();
    if (!Finite(p)) return;
    for (uint32_t m = CircleLayers(r, f.mask); m; m &= m - 1) {
        const CircleList& l = r.circles[size_t(std::countr_zero(m))];
        for (size_t i = 0, n = l.size(); i < n; ++i) {
            float dx = p.x - l.x[i], dy = p.y - l.y[i];
            if (dx * dx + dy * dy > l.r[i] * l.r[i]) continue;
            const CircleMeta& e = l.meta[i];
            if (e.sensor && !f.includeSensors) continue;
            r.candidates.push_back({e.z, e.order, e.collider});
        }
    }
    for (uint32_t m = PolyLayers(r, f.mask); m; m &= m - 1) {
        for (const PolyEntry& e : r.polys[size_t(std::countr_zero(m))]) {
            if (e.sensor && !f.includeSensors) continue;
            // A little slack so the outline itself (inside by the polygon test) is not cut off here.
            const float eps = 1e-5f;
            if (p.x < e.minX - eps || p.x > e.maxX + eps || p.y < e.minY - eps || p.y > e.maxY + eps) continue;
            if (Geometry::PointInPolygon(p, std::span<const Vec2>(e.points, e.count)))
                r.candidates.push_back({e.z, e.order, e.collider});
        }
    }
}

void CollectCircle(Registry& r, Vec2 c, float radius, HitFilter f) {
    r.candidates.clear();
    if (!Finite(c) || !(radius >= 0) || !std::isfinite(radius)) return;
    for (uint32_t m = CircleLayers(r, f.mask); m; m &= m - 1) {
        const CircleList& l = r.circles[size_t(std::countr_zero(m))];
        for (size_t i = 0, n = l.size(); i < n; ++i) {
            float dx = c.x - l.x[i], dy = c.y - l.y[i], rr = radius + l.r[i];
            if (dx * dx + dy * dy > rr * rr) continue;
            const CircleMeta& e = l.meta[i];
            if (e.sensor && !f.includeSensors) continue;
            r.candidates.push_back({e.z, e.order, e.collider});
        }
    }
    for (uint32_t m = PolyLayers(r, f.mask); m; m &= m - 1) {
        for (const PolyEntry& e : r.polys[size_t(std::countr_zero(m))]) {
            if (e.sensor && !f.includeSensors) continue;
            if (c.x < e.minX - radius || c.x > e.maxX + radius || c.y < e.minY - radius || c.y > e.maxY + radius)
                continue;
            if (Geometry::CircleOverlapsPolygon(c, radius, std::span<const Vec2>(e.points, e.count)))
                r.candidates.push_back({e.z, e.order, e.collider});
        }
    }
}

}  // namespace

namespace PhysicsDetail {
uint64_t Register(Collider* c) {
    Registry& r = R();
    Detail::colliderNodeChanged = &NodeChanged;
    ++r.alive;
    return ++r.nextOrder;  // queued once it is attached to a node
}
void Unregister(Collider* c) {
    Registry& r = R();
    Dequeue(r, *c);
    Unfile(r, *c);
    --r.alive;
}
void ShapeChanged(Collider* c) { Queue(R(), *c); }
}  // namespace PhysicsDetail

namespace Physics {

std::optional<RayHit> CastRay(Vec2 origin, Vec2 direction, float maxDist, uint32_t mask) {
    return CastRay(origin, direction, maxDist, HitFilter{mask, true});
}

std::optional<RayHit> CastRay(Vec2 origin, Vec2 direction, float maxDist, HitFilter f) {
    if (!Finite(origin) || !Finite(direction) || !(maxDist >= 0)) return std::nullopt;
    float len = direction.Length();
    if (!(len > 1e-12f)) return std::nullopt;
    const Vec2 d = direction / len;
    Registry& r = Ready(f.mask);
    Best best;
    best.t = maxDist;
    const float ox = origin.x, oy = origin.y;
    for (uint32_t m = CircleLayers(r, f.mask); m; m &= m - 1) {
        const CircleList& l = r.circles[size_t(std::countr_zero(m))];
        const float* xs = l.x.data();
        const float* ys = l.y.data();
        const float* rs = l.r.data();
        for (size_t i = 0, n = l.size(); i < n; ++i) {
            const float mx = xs[i] - ox, my = ys[i] - oy, rad = rs[i], rr = rad * rad;
            const float side = mx * d.y - my * d.x;  // offset of the centre from the ray's line
            if (side * side > rr) continue;          // the line misses: most bodies, other rows
            const float b = mx * d.x + my * d.y;     // the centre's distance along the ray
            float t;
            if (mx * mx + my * my <= rr) {
                t = 0;  // starts inside
            } else {
                if (b <= 0 || b - rad > best.t) continue;  // behind, or cannot come closer
                t = std::max(b - std::sqrt(std::max(rr - side * side, 0.0f)), 0.0f);
            }
            const CircleMeta& e = l.meta[i];
            if (e.sensor && !f.includeSensors) continue;
            if (best.Beats(t, e.z, e.order)) best.Take(t, e.z, e.order, e.collider);
        }
    }
    for (uint32_t m = PolyLayers(r, f.mask); m; m &= m - 1) {
        for (const PolyEntry& e : r.polys[size_t(std::countr_zero(m))]) {
            if (e.sensor && !f.includeSensors) continue;
            if (!SegmentTouchesBox(origin, d, best.t, e)) continue;
            auto t = Geometry::RayPolygon(origin, d, best.t, std::span<const Vec2>(e.points, e.count));
            if (t && best.Beats(*t, e.z, e.order)) best.Take(*t, e.z, e.order, e.collider);
        }
    }
    if (!best.found) return std::nullopt;
    return RayHit{best.collider, best.t, origin + d * best.t};
}

size_t AtPoint(Vec2 point, HitFilter filter, std::span<Collider*> out) {
    Registry& r = Ready(filter.mask);
    CollectPoint(r, point, filter);
    return Finish(r, out);
}

size_t InCircle(Vec2 center, float radius, HitFilter filter, std::span<Collider*> out) {
    Registry& r = Ready(filter.mask);
    CollectCircle(r, center, radius, filter);
    return Finish(r, out);
}

size_t AtPoint(Vec2 point, HitFilter filter, std::vector<Collider*>& out) {
    Registry& r = Ready(filter.mask);
    CollectPoint(r, point, filter);
    out.resize(r.candidates.size());
    return Finish(r, out);
}

size_t InCircle(Vec2 center, float radius, HitFilter filter, std::vector<Collider*>& out) {
    Registry& r = Ready(filter.mask);
    CollectCircle(r, center, radius, filter);
    out.resize(r.candidates.size());
    return Finish(r, out);
}

size_t ColliderCount() { return R().alive; }

}  // namespace Physics
}  // namespace Engine
