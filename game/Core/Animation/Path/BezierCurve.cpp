/*
 * Samples a quadratic curve into straight segments and walks a node along them by elapsed time.
 * The constructor samples the path and starts the first segment's clock, then each MoveAlongPath
 * call places the node on the current segment and moves on to the next when its end is reached.
 * Control nodes that move later do not alter the path until GenerateBezierPath runs again.
 */
#include "Core/Animation/Path/BezierCurve.h"

#include <algorithm>
#include <cmath>

#include "Core/ToolKits/Log.h"
#include "time/Time.h"

namespace Core::Animation::Path {

using Engine::Vec3;

// A resolution below 1 is raised to 1, which keeps the division in GenerateBezierPath away from
// zero.
BezierCurve::BezierCurve(std::vector<Engine::Handle<Engine::Node>> points, int resolution, float speed)
    : controlPoints(std::move(points)), curveResolution(std::max(resolution, 1)), moveSpeed(speed) {
    GenerateBezierPath();
    _currentIndex = 0;
    _isMoving = true;
    StartSegment();
}

Vec3 BezierCurve::CalculateBezierPoint(float t) const {
    Vec3 p[3]{};
    for (size_t i = 0; i < 3; ++i) {
        const Engine::Node* n = i < controlPoints.size() ? controlPoints[i].Get() : nullptr;
        if (!n) {
            // Without its three points the curve is no curve: it stays where the first one is.
            ToolKits::Log::Warning("BezierCurve: control point {} is missing", i);
            return i > 0 ? p[0] : Vec3{};
        }
        p[i] = n->Position();
    }
    // At t = 0.5 the weights are 0.25, 0.5 and 0.25, so the middle point pulls the curve without
    // lying on it.
    const float u = 1 - t;
    return p[0] * (u * u) + p[1] * (2 * t * u) + p[2] * (t * t);
}

void BezierCurve::GenerateBezierPath() {
    _pathPoints.clear();
    // Both ends are included: a resolution of 20 gives 21 points and 20 segments.
    for (int i = 0; i <= curveResolution; ++i)
        _pathPoints.push_back(CalculateBezierPoint(static_cast<float>(i) / static_cast<float>(curveResolution)));
}

void BezierCurve::StartSegment() {
    _startTime = Engine::Time::Now();
    const size_t i = static_cast<size_t>(_currentIndex);
    // At the last point there is no next one, so the length is 0 rather than a read past the end.
    _currentJourneyLength = i + 1 < _pathPoints.size() ? (_pathPoints[i + 1] - _pathPoints[i]).Length() : 0;
}

void BezierCurve::MoveAlongPath(Engine::Node& node) {
    if (!_isMoving || _currentIndex >= static_cast<int>(_pathPoints.size()) - 1) return;
    const size_t i = static_cast<size_t>(_currentIndex);
    const Vec3 from = _pathPoints[i], to = _pathPoints[i + 1];
    // A segment without length is crossed at once.
    const float fraction = _currentJourneyLength > 0
                               ? std::clamp(float(Engine::Time::Now() - _startTime) * moveSpeed / _currentJourneyLength, 0.0f, 1.0f)
                               : 1.0f;
    // A segment 0.5 long at speed 2 takes 0.25 seconds; after 0.1 seconds the fraction is 0.4.
    node.SetPosition(from + (to - from) * fraction);
    const Vec3 d = to - from;
    // A segment with almost no length in the plane has no usable direction, so the node keeps its
    // rotation.
    if (d.x * d.x + d.y * d.y >= 1e-10f) node.SetRotation(std::atan2(d.y, d.x) * 57.29578f);
    // Being within 0.1 units counts as arrival, and the next segment's clock starts from this
    // moment.
    if ((node.Position() - to).Length() < 0.1f) {
        ++_currentIndex;
        if (_currentIndex < static_cast<int>(_pathPoints.size()) - 1) StartSegment();
        else _isMoving = false;
    }
}

}  // namespace Core::Animation::Path
