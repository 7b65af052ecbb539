// Shape tests on their own, without nodes: rays, point containment and circle overlaps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "physics/Geometry.h"

using namespace Engine;
using namespace Engine::Geometry;

namespace {
constexpr float kNone = -1;  // "no hit" in the tables
const float kInf = std::numeric_limits<float>::infinity();

// A unit square from (0,0) to (1,1), and an L shape whose notch is the square (1,1)-(2,2).
const std::vector<Vec2> kSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const std::vector<Vec2> kL{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};

// Turns a miss into -1, so one EXPECT_NEAR checks both whether there is a hit and where. Even a
// hit at 0 is a full unit away from it, far beyond the tolerances used.
float Or(std::optional<float> t) { return t ? *t : kNone; }
}  // namespace

TEST(Geometry, RayAgainstCircle) {
    struct Case {
        const char* what;
        Vec2 origin, dir;
        float maxT;
        float expected;
    } cases[] = {
        {"straight at it", {-5, 0}, {1, 0}, 20, 4},
        {"grazing the top", {-5, 1}, {1, 0}, 20, 5},
        {"just above", {-5, 1.001f}, {1, 0}, 20, kNone},
        {"pointing away", {-5, 0}, {-1, 0}, 20, kNone},
        {"too short", {-5, 0}, {1, 0}, 3.9f, kNone},
        {"exactly long enough", {-5, 0}, {1, 0}, 4, 4},
        {"origin inside", {0.5f, 0}, {1, 0}, 20, 0},
        {"origin inside, pointing away", {0.5f, 0}, {-1, 0}, 20, 0},
        {"origin on the rim", {1, 0}, {1, 0}, 20, 0},
        {"diagonal", {-3, -3}, Vec2{1, 1}.Normalized(), 20, std::sqrt(18.0f) - 1},
        {"unlimited length", {-50, 0}, {1, 0}, kInf, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The circle has radius 1 around the origin, so from x = -5 its rim is met after 5 - 1 =
        // 4. The grazing ray touches only the top point, at x = 0, hence 5. A start inside or on
        // the rim gives 0 whatever the direction.
        float t = Or(RayCircle(c.origin, c.dir, c.maxT, {0, 0}, 1));
        EXPECT_NEAR(t, c.expected, 1e-4f);
    }
}

TEST(Geometry, RayAgainstPolygon) {
    struct Case {
        const char* what;
        const std::vector<Vec2>* shape;
        Vec2 origin, dir;
        float maxT;
        float expected;
    } cases[] = {
        {"square from the left", &kSquare, {-2, 0.5f}, {1, 0}, 20, 2},
        {"square from above", &kSquare, {0.5f, 3}, {0, -1}, 20, 2},
        {"square from inside", &kSquare, {0.5f, 0.5f}, {1, 0}, 20, 0},
        {"square missed", &kSquare, {-2, 1.5f}, {1, 0}, 20, kNone},
        {"square too far", &kSquare, {-2, 0.5f}, {1, 0}, 1.5f, kNone},
        {"along the bottom edge", &kSquare, {-2, 0}, {1, 0}, 20, 2},
        {"through a corner", &kSquare, {-1, -1}, Vec2{1, 1}.Normalized(), 20, std::sqrt(2.0f)},
        // Through the notch of the L: the ray crosses the empty square and meets the upright.
        {"L through the notch", &kL, {3, 1.5f}, {-1, 0}, 20, 2},
        {"L lower arm", &kL, {3, 0.5f}, {-1, 0}, 20, 1},
        {"L origin in the notch", &kL, {1.5f, 1.5f}, {-1, 0}, 20, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In the notch case the ray runs left from x = 3 at y = 1.5 and meets the upright at x =
        // 1, so 2. A test against the convex hull would stop at x = 1.5 and give 1.5.
        float t = Or(RayPolygon(c.origin, c.dir, c.maxT, *c.shape));
        EXPECT_NEAR(t, c.expected, 1e-4f);
    }
    std::vector<Vec2> line{{0, 0}, {1, 0}};
    // The ray runs straight along the segment, so only the point count can rule out a hit.
    EXPECT_FALSE(RayPolygon({-1, 0}, {1, 0}, 20, line)) << "under three points is no shape";
}

TEST(Geometry, PointContainment) {
    struct Case {
        const char* what;
        Vec2 p;
        bool inSquare, inL;
    } cases[] = {
        {"centre of the square", {0.5f, 0.5f}, true, true},
        {"in the notch", {1.5f, 1.5f}, false, false},
        {"upper arm", {0.5f, 1.5f}, false, true},
        {"right arm", {1.5f, 0.5f}, false, true},
        {"on the square's right edge", {1, 0.5f}, true, true},
        {"on a corner", {0, 0}, true, true},
        {"on the notch corner", {1, 1}, true, true},
        {"just outside", {-0.001f, 0.5f}, false, false},
        {"far away", {10, 10}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each point is tried on both shapes. Outlines count as inside, so (1, 1), a corner of the
        // square and the inner corner of the L, is in both.
        EXPECT_EQ(PointInPolygon(c.p, kSquare), c.inSquare);
        EXPECT_EQ(PointInPolygon(c.p, kL), c.inL);
    }
    // Winding does not matter.
    std::vector<Vec2> reversed(kL.rbegin(), kL.rend());
    // kL is listed counter-clockwise, so this list runs clockwise; a point in the upper arm and
    // one in the notch must keep their answers.
    EXPECT_TRUE(PointInPolygon({0.5f, 1.5f}, reversed));
    EXPECT_FALSE(PointInPolygon({1.5f, 1.5f}, reversed));
    // The point is an end of the segment, yet two points enclose nothing.
    EXPECT_FALSE(PointInPolygon({0, 0}, std::vector<Vec2>{{0, 0}, {1, 1}}));

    EXPECT_TRUE(PointInCircle({1, 0}, {0, 0}, 1));
    EXPECT_FALSE(PointInCircle({1.001f, 0}, {0, 0}, 1));
    // Comparing squares alone would accept this, as 0 <= (-1)²; a negative radius must contain
    // nothing.
    EXPECT_FALSE(PointInCircle({0, 0}, {0, 0}, -1));
}

TEST(Geometry, CircleOverlaps) {
    EXPECT_TRUE(CircleOverlapsCircle({0, 0}, 1, {3, 0}, 2)) << "touching counts";
    EXPECT_FALSE(CircleOverlapsCircle({0, 0}, 1, {3.01f, 0}, 2));
    // With a shared centre any ordinary radius would overlap, so the NaN alone decides.
    EXPECT_FALSE(CircleOverlapsCircle({0, 0}, std::nanf(""), {0, 0}, 2));

    struct Case {
        const char* what;
        Vec2 c;
        float r;
        bool expected;
    } cases[] = {
        {"centre inside", {0.5f, 0.5f}, 0.1f, true},
        {"reaching the edge", {1.5f, 0.5f}, 0.5f, true},
        {"short of the edge", {1.6f, 0.5f}, 0.5f, false},
        {"near a corner, within reach", {1.3f, 1.3f}, 0.43f, true},
        {"near a corner, out of reach", {1.3f, 1.3f}, 0.42f, false},
        {"swallowing the square", {0.5f, 0.5f}, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The corner cases bracket the distance from (1.3, 1.3) to (1, 1), √0.18 or about 0.424:
        // radius 0.43 reaches it and 0.42 does not. The circle of radius 10 crosses no edge but
        // still overlaps.
        EXPECT_EQ(CircleOverlapsPolygon(c.c, c.r, kSquare), c.expected);
    }
}

TEST(Geometry, OutlineToleranceStaysSmallOnLongEdges) {
    // A 40 x 1 box turned 30°, and points just off the middle of its long upper edge. Being on
    // the outline counts as inside; 5e-4 off it does not, however long the edge.
    const float deg = 30 * Deg2Rad;
    // Perpendicular unit vectors: the box's own axes after the turn. up is also the outward normal
    // of the upper edge, so a step along it changes the distance to that edge by exactly its
    // length.
    const Vec2 along{std::cos(deg), std::sin(deg)}, up{-std::sin(deg), std::cos(deg)};
    const Vec2 c{3, -2};
    std::vector<Vec2> box;
    for (Vec2 k : {Vec2{-20, -0.5f}, Vec2{20, -0.5f}, Vec2{20, 0.5f}, Vec2{-20, 0.5f}})
        box.push_back(c + along * k.x + up * k.y);
    const Vec2 onEdge = c + along * 7.0f + up * 0.5f;
    // The cross product with the edge 40 long is 40 * 5e-4 = 0.02 here, so a tolerance on the raw
    // product would shift with edge length; one on the distance does not.
    const Vec2 outside = onEdge + up * 5e-4f;

    EXPECT_TRUE(PointInPolygon(onEdge, box));
    EXPECT_TRUE(PointInPolygon(onEdge - up * 5e-4f, box));
    EXPECT_FALSE(PointInPolygon(outside, box));
    EXPECT_FALSE(PointInPolygon(onEdge + up * 1e-3f, box));

    // If the start were taken as touching the box, this ray and the next would both report a hit
    // at 0.
    EXPECT_FALSE(RayPolygon(outside, up, 20, box)) << "heading away from the box hits nothing";
    EXPECT_FALSE(RayPolygon(outside, along, 20, box)) << "running beside the edge hits nothing";
    // Heading down, the ray must cover the small gap first; the tight tolerance tells 5e-4 from a
    // hit at 0.
    EXPECT_NEAR(Or(RayPolygon(outside, up * -1.0f, 20, box)), 5e-4f, 2e-5f);

    // The two radii lie either side of the 5e-4 gap.
    EXPECT_FALSE(CircleOverlapsPolygon(outside, 1e-4f, box));
    EXPECT_TRUE(CircleOverlapsPolygon(outside, 6e-4f, box));

    // Far from the origin the rounding grows, and a point on the outline must still count.
    std::vector<Vec2> far;
    for (Vec2 p : box) far.push_back(p + Vec2{900, 700});
    // Near 900 neighbouring floats are about 6e-5 apart, so the tolerance must exceed such
    // rounding and still stay below the 5e-4 offset checked next.
    EXPECT_TRUE(PointInPolygon(onEdge + Vec2{900, 700}, far));
    EXPECT_FALSE(PointInPolygon(outside + Vec2{900, 700}, far));
}

TEST(Geometry, AffineComposesLikeNodes) {
    // Parent at (10, 0) turned 90°, child at (1, 0) scaled 2: the child's local (1, 0) lands at
    // parent-local (3, 0), which the turn puts at (10, 3).
    Affine2 parent = Affine2::FromTRS({10, 0}, 90, {1, 1});
    Affine2 child = Affine2::FromTRS({1, 0}, 0, {2, 2});
    // Then applies its argument first: the child's scale and offset, then the parent. The reverse
    // order would take (1, 0) to (10, 1) and on to (21, 2).
    Vec2 p = parent.Then(child).Apply({1, 0});
    EXPECT_NEAR(p.x, 10, 1e-5f);
    EXPECT_NEAR(p.y, 3, 1e-5f);
}
