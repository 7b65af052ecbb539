#pragma once
// The battle map's camera under the player's fingers: one finger or the mouse drags it, two
// fingers or the wheel zoom it, and it never shows beyond the map (the background's box). It also
// measures how far the current gesture went, so the release that ends a drag is not taken as a tap
// on a cell, a character or a button (IsMapMoved).
#include "core/Core.h"
#include "core/Math.h"
#include "tween/Tween.h"

namespace Engine {
class Camera;
class Collider;
}  // namespace Engine

namespace UI {

class MapDragger : public Engine::Component {
    BF_COMPONENT(MapDragger)
public:
    static constexpr float ZoomSpeed = 2.0f;
    static constexpr float MinOrthographicSize = 2.0f;
    static constexpr float MaxOrthographicSize = 10.0f;
    static constexpr float PinchZoomFactor = 0.0015f;   // zoom input per pixel of finger distance
    static constexpr float VerticalLockSize = 4.0f;     // from this size up the view stays centred
    static constexpr float CameraZ = -10.0f;
    static constexpr float DragEaseDuration = 0.2f;
    static constexpr const char* ScrollAxisName = "Mouse ScrollWheel";

    // Squared screen distance, in pixels, from the start of the current gesture to the pointer.
    static inline float MoveDistanceSqr = 0;
    // Set by the defeat sequence: no drag or zoom at all.
    static inline bool IsDisableDragAndZoon = false;
    static bool IsMapMoved();

    // Limits of the camera centre for its current size and aspect; a map smaller than the view
    // on an axis pins that axis to the map's centre.
    static void RecalculateBoundaries();
    // `position` kept inside the map (y at the centre when zoomed out), z at the camera plane.
    static Engine::Vec3 ClampCameraPosition(Engine::Vec3 position);

    void HandleSingleTouch();
    void HandlePinchZoom();
    void HandleMouseInput();
    void HandleMouseWheel();
    void HandleZoom(float zoomDelta);
    void HandleBeginDrag(Engine::Vec2 position);
    void HandleDrag(Engine::Vec2 currentPosition);
    void HandleEndDrag();

    // Puts the dragger on `background`, measuring the map by a box of `mapSize` world units centred
    // on the origin. The box only measures: it is switched off, so it takes no pointer hits.
    static MapDragger* Create(Engine::Node* background, Engine::Vec2 mapSize);

    // For tests and tools.
    static float MinCameraX() { return _minCameraX; }
    static float MaxCameraX() { return _maxCameraX; }
    static float MinCameraY() { return _minCameraY; }
    static float MaxCameraY() { return _maxCameraY; }
    static Engine::Vec3 TargetPosition() { return _cameraPosition; }
    bool IsDragging() const { return _isDraggingWithTouch || _isDragEnable; }

    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnDestroying() override;

private:
    void MeasureMap();
    void MoveCameraTo(Engine::Vec3 target);

    static inline Engine::Vec2 _mouseScreenPosBeforeDrag{};
    static inline Engine::Vec3 _cameraWorldPosBeforeDrag{};
    static inline Engine::Handle<Engine::Camera> _camera{};
    static inline Engine::TweenHandle _tweener{};
    static inline Engine::Vec3 _cameraPosition{0, 0, CameraZ};
    static inline Engine::Vec3 _dragTarget{0, 0, CameraZ};  // where the easing move is heading
    static inline float _maxCameraX = 0, _minCameraX = 0, _maxCameraY = 0, _minCameraY = 0;
    static inline float _mapWidth = 0, _mapHeight = 0;

    Engine::Ref<Engine::Collider> _mapBoxCollider;
    Engine::Vec2 _lastTouchPositions[2]{};
    bool _isDraggingWithTouch = false;
    bool _wasPinching = false;  // two fingers were down last frame
    int _dragTouchId = -1;      // the finger the touch drag follows
    int _handoverTouchId = -1;  // the finger left on the screen when the first one of two lifted
    bool _isDragEnable = false;
};

}  // namespace UI
