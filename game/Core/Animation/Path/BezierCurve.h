#pragma once
// A quadratic curve through three nodes, sampled into a path that a node can be walked along at a
// steady speed, turning with each segment. The control points must be given at construction.
#include <vector>

#include "core/Core.h"

namespace Core::Animation::Path {

class BezierCurve {
public:
    explicit BezierCurve(std::vector<Engine::Handle<Engine::Node>> points, int resolution = 20, float speed = 2);

    std::vector<Engine::Handle<Engine::Node>> controlPoints;  // the first three are P0, P1, P2
    int curveResolution = 20;  // segments of the sampled path
    float moveSpeed = 2;       // world units per second along a segment

    // (1 - t)^2 P0 + 2t(1 - t) P1 + t^2 P2 from the control points' current world positions.
    Engine::Vec3 CalculateBezierPoint(float t) const;
    void GenerateBezierPath();
    // Called once per frame by its user: moves the node along the current segment.
    void MoveAlongPath(Engine::Node& node);

    bool IsMoving() const { return _isMoving; }
    const std::vector<Engine::Vec3>& PathPoints() const { return _pathPoints; }

private:
    void StartSegment();

    std::vector<Engine::Vec3> _pathPoints;
    int _currentIndex = 0;
    bool _isMoving = true;
    double _startTime = 0;
    float _currentJourneyLength = 0;
};

}  // namespace Core::Animation::Path
