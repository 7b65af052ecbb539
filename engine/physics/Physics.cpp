#include "physics/Physics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "physics/PhysicsInternal.h"

namespace Engine {
namespace {

// The world shapes of every counting collider, binned by layer, so a query reads flat arrays.
// Two levels of staleness, both checked on every query so it sees every earlier change:
// - the bins (which colliders count, on which layer) follow parents, layers, activation,
//   enabling and destruction, and the colliders' own changes;
// - a layer's shapes follow moves too, brought up to date only when a query asks for that layer,
//   and then only the shapes whose node moved (its move stamp is past the layer's) are recomputed.
//   Characters move every frame between their rays, and a ray asks for the opposite side only;
//   recomputing every shape of the layer for each ray made a frame's cost grow with the square of
//   the characters on the board.
//
struct CircleMeta {
    float z;
    bool sensor;
    uint64_t order;
    Collider* collider;
};
struct CircleList {
    std::vector<float> x, y, r;
    std::vector<CircleMeta> meta;
    void clear() {
        x.clear();
        y.clear();
        r.clear();
        meta.clear();
    }
    size_t size() const { return x.size(); }
};
struct PolyEntry {
    float minX, minY, maxX, maxY, z;
    uint32_t first, count;
    uint64_t order;
    Collider* collider;
    bool sensor;
};
struct Slot {
    enum Kind : uint8_t { Empty, Circle, Poly };
    Kind kind;
    uint32_t index;  // into the layer's circles or polys
};
struct Candidate {
    float z;
    uint64_t order;
    Collider* collider;
};

struct Registry {
    std::vector<Collider*> all;  // creation order
    uint64_t nextOrder = 0;
    uint64_t ownVersion = 1;  // register, unregister, shape and sensor changes

    // Bins: the counting colliders of each layer, in creation order.
    uint64_t binnedStructure = 0, binnedOwn = 0, binGeneration = 0;
    uint32_t binnedLayers = 0;
    std::array<std::vector<Collider*>, 32> bins;

    // Shapes, per layer, built for binGeneration and current up to the move stamp shapeMoves.
    std::array<uint64_t, 32> shapeGeneration{}, shapeMoves{};
    std::array<std::vector<Slot>, 32> slots;  // per bin entry: where its shape sits
    std::vector<Vec2> scratchPoints;
    uint32_t circleLayers = 0, polyLayers = 0;  // layers with entries
    std::array<CircleList, 32> circles;
    std::array<std::vector<PolyEntry>, 32> polys;
    std::array<std::vector<Vec2>, 32> points;  // polygon outlines of each layer
    std::vector<Candidate> candidates;
};
Registry& R() {
    // Never destroyed: colliders owned by other statics may unregister during program exit.
    static Registry* r = new Registry;
    return *r;
}

void Rebin(Registry& r) {
    for (uint32_t m = r.binnedLayers; m; m &= m - 1) r.bins[size_t(std::countr_zero(m))].clear();
    r.binnedLayers = 0;
    for (Collider* c : r.all) {
        if (!c->Counts() || c->IsEmpty()) continue;
        int layer = c->Layer() & 31;
        r.bins[size_t(layer)].push_back(c);
        r.binnedLayers |= 1u << layer;
    }
    r.binnedStructure = Detail::structureVersion;
    r.binnedOwn = r.ownVersion;
    ++r.binGeneration;
}

void BuildLayer(Registry& r, int layer) {
    const size_t li = size_t(layer);
    CircleList& circles = r.circles[li];
    std::vector<PolyEntry>& polys = r.polys[li];
    std::vector<Vec2>& points = r.points[li];
    std::vector<Slot>& slots = r.slots[li];
    circles.clear();
    polys.clear();
    points.clear();
    slots.clear();
    PhysicsDetail::WorldShape w;
    for (Collider* c : r.bins[li]) {
        size_t first = points.size();
        PhysicsDetail::ComputeWorldShape(*c, w, points);
        if (w.empty) {
            points.resize(first);
            slots.push_back({Slot::Empty, 0});
            continue;
        }
        if (w.circle) {
            slots.push_back({Slot::Circle, uint32_t(circles.size())});
            circles.x.push_back(w.center.x);
            circles.y.push_back(w.center.y);
            circles.r.push_back(w.radius);
            circles.meta.push_back({w.z, c->IsSensor(), c->CreationOrder(), c});
        } else {
            slots.push_back({Slot::Poly, uint32_t(polys.size())});
            polys.push_back({w.minX, w.minY, w.maxX, w.maxY, w.z, uint32_t(first), uint32_t(points.size() - first),
                             c->CreationOrder(), c, c->IsSensor()});
        }
    }
    const uint32_t bit = 1u << layer;
    r.circleLayers = circles.size() ? (r.circleLayers | bit) : (r.circleLayers & ~bit);
    r.polyLayers = polys.empty() ? (r.polyLayers & ~bit) : (r.polyLayers | bit);
    r.shapeGeneration[li] = r.binGeneration;
    r.shapeMoves[li] = Detail::moveCounter;
    Detail::moveSeen = Detail::moveCounter;
}

// Same colliders as the last build: recomputes in place only the shapes whose node (or an ancestor)
// moved since. False when a shape changed its kind or outline size (it went empty, say): the
// caller then rebuilds the layer.
bool UpdateLayer(Registry& r, int layer) {
    const size_t li = size_t(layer);
    const uint64_t since = r.shapeMoves[li];
    CircleList& circles = r.circles[li];
    std::vector<PolyEntry>& polys = r.polys[li];
    std::vector<Vec2>& points = r.points[li];
    const std::vector<Slot>& slots = r.slots[li];
    const std::vector<Collider*>& bin = r.bins[li];
    PhysicsDetail::WorldShape w;
    for (size_t i = 0, n = bin.size(); i < n; ++i) {
        const Node* node = bin[i]->NodePtr();
        if (!node || node->MoveStamp() <= since) continue;
        std::vector<Vec2>& scratch = r.scratchPoints;
        scratch.clear();
        PhysicsDetail::ComputeWorldShape(*bin[i], w, scratch);
        const Slot s = slots[i];
        if (w.empty) {
            if (s.kind != Slot::Empty) return false;
            continue;
        }
        if (w.circle) {
            if (s.kind != Slot::Circle) return false;
            circles.x[s.index] = w.center.x;
            circles.y[s.index] = w.center.y;
            circles.r[s.index] = w.radius;
            circles.meta[s.index].z = w.z;
        } else {
            if (s.kind != Slot::Poly) return false;
            PolyEntry& e = polys[s.index];
            if (scratch.size() != e.count) return false;
            std::copy(scratch.begin(), scratch.end(), points.begin() + e.first);
            e.minX = w.minX, e.minY = w.minY, e.maxX = w.maxX, e.maxY = w.maxY, e.z = w.z;
        }
    }
    r.shapeMoves[li] = Detail::moveCounter;
    Detail::moveSeen = Detail::moveCounter;
    return true;
}

// Brings the layers of the mask up to date; the other layers may stay stale and must not be read.
Registry& Ready(uint32_t mask) {
    Registry& r = R();
    if (r.binnedStructure != Detail::structureVersion || r.binnedOwn != r.ownVersion) Rebin(r);
    for (uint32_t m = mask & r.binnedLayers; m; m &= m - 1) {
        size_t l = size_t(std::countr_zero(m));
        if (r.shapeGeneration[l] != r.binGeneration)
            BuildLayer(r, int(l));
        else if (r.shapeMoves[l] != Detail::moveCounter && !UpdateLayer(r, int(l)))
            BuildLayer(r, int(l));
    }
    return r;
}

// Layers of the mask holding circles / polygons right now.
uint32_t CircleLayers(const Registry& r, uint32_t mask) { return mask & r.binnedLayers & r.circleLayers; }
uint32_t PolyLayers(const Registry& r, uint32_t mask) { return mask & r.binnedLayers & r.polyLayers; }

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
        const size_t layer = size_t(std::countr_zero(m));
        const Vec2* pts = r.points[layer].data();
        for (const PolyEntry& e : r.polys[layer]) {
            if (e.sensor && !f.includeSensors) continue;
            // A little slack so the outline itself (inside by the polygon test) is not cut off here.
            const float eps = 1e-5f;
            if (p.x < e.minX - eps || p.x > e.maxX + eps || p.y < e.minY - eps || p.y > e.maxY + eps) continue;
            if (Geometry::PointInPolygon(p, std::span<const Vec2>(pts + e.first, e.count)))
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
        const size_t layer = size_t(std::countr_zero(m));
        const Vec2* pts = r.points[layer].data();
        for (const PolyEntry& e : r.polys[layer]) {
            if (e.sensor && !f.includeSensors) continue;
            if (c.x < e.minX - radius || c.x > e.maxX + radius || c.y < e.minY - radius || c.y > e.maxY + radius)
                continue;
            if (Geometry::CircleOverlapsPolygon(c, radius, std::span<const Vec2>(pts + e.first, e.count)))
                r.candidates.push_back({e.z, e.order, e.collider});
        }
    }
}

}  // namespace

namespace PhysicsDetail {
uint64_t Register(Collider* c) {
    Registry& r = R();
    r.all.push_back(c);
    ++r.ownVersion;
    return ++r.nextOrder;
}
void Unregister(Collider* c) {
    Registry& r = R();
    auto it = std::find(r.all.begin(), r.all.end(), c);
    if (it != r.all.end()) r.all.erase(it);
    ++r.ownVersion;
}
void ShapeChanged() { ++R().ownVersion; }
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
        const size_t layer = size_t(std::countr_zero(m));
        const Vec2* pts = r.points[layer].data();
        for (const PolyEntry& e : r.polys[layer]) {
            if (e.sensor && !f.includeSensors) continue;
            if (!SegmentTouchesBox(origin, d, best.t, e)) continue;
            auto t = Geometry::RayPolygon(origin, d, best.t, std::span<const Vec2>(pts + e.first, e.count));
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

size_t ColliderCount() { return R().all.size(); }

}  // namespace Physics
}  // namespace Engine
