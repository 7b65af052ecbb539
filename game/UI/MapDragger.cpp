#include "UI/MapDragger.h"

#include "Core/ToolKits/Log.h"

#include <algorithm>
#include <cmath>

#include "Commons/Tools/Const.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/MapDragType.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Core/UI/UIRaycastDetector.h"
#include "Manager/GameManager.h"
#include "camera/Camera.h"
#include "input/Input.h"
#include "physics/Collider.h"
#include "scenes/Scenes.h"

namespace UI {

using Commons::Tools::GlobalEvents;
using Core::ToolKits::Log;
using Commons::Tools::MapDragType;

namespace {

Engine::Camera* CameraOrMain(const Engine::Handle<Engine::Camera>& camera) {
    if (Engine::Camera* c = camera.Get()) return c;
    return Engine::Scenes::MainCamera();
}

// A map narrower than the view on an axis leaves no room to move: the camera stays on the centre
// instead of being clamped into a reversed range.
float HalfRange(float mapExtent, float viewExtent) { return std::max(mapExtent / 2 - viewExtent, 0.0f); }

}  // namespace

MapDragger* MapDragger::Create(Engine::Node* background, Engine::Vec2 mapSize) {
    auto* box = background->Add<Engine::Collider>();
    box->SetBox(mapSize);
    box->SetEnabled(false);
    return background->Add<MapDragger>();
}

bool MapDragger::IsMapMoved() { return MoveDistanceSqr > Commons::Tools::Const::CancelActionMoveDistanceSqr(); }

void MapDragger::OnCreate() {
    MeasureMap();
}

void MapDragger::Start() {
    // The scene may have made its camera after this component: measure again before the first frame.
    MeasureMap();
}

void MapDragger::OnDestroying() {
    _tweener.Kill();
    _tweener.Reset();
}

void MapDragger::MeasureMap() {
    if (Manager::GameManager* game = Manager::GameManager::Instance()) _camera = game->mainCamera.Get();
    if (!_camera) _camera = Engine::Scenes::MainCamera();
    _mapBoxCollider = GetNode().Find<Engine::Collider>();
    if (Engine::Collider* box = _mapBoxCollider.Get()) {
        const Engine::Vec3 scale = GetNode().WorldScale();
        _mapWidth = box->Size().x * std::fabs(scale.x);
        _mapHeight = box->Size().y * std::fabs(scale.y);
    }
    RecalculateBoundaries();
    if (Engine::Camera* cam = CameraOrMain(_camera)) _cameraPosition = cam->GetNode().Position();
}

void MapDragger::RecalculateBoundaries() {
    Engine::Camera* cam = CameraOrMain(_camera);
    if (!cam) return;
    const float s = cam->size;
    const float aspect = cam->PixelHeight() > 0 ? cam->PixelWidth() / cam->PixelHeight() : 1.0f;
    _maxCameraX = HalfRange(_mapWidth, aspect * s);
    _minCameraX = -_maxCameraX;
    _maxCameraY = HalfRange(_mapHeight, s);
    _minCameraY = -_maxCameraY;
}

Engine::Vec3 MapDragger::ClampCameraPosition(Engine::Vec3 position) {
    RecalculateBoundaries();
    Engine::Camera* cam = CameraOrMain(_camera);
    const float size = cam ? cam->size : MaxOrthographicSize;
    const float x = std::clamp(position.x, _minCameraX, _maxCameraX);
    const float y = size < VerticalLockSize ? std::clamp(position.y, _minCameraY, _maxCameraY) : 0.0f;
    _cameraPosition = {x, y, CameraZ};
    return _cameraPosition;
}

void MapDragger::Update() {
    if (!Manager::GameManager::IsStartGame || IsDisableDragAndZoon) return;
    const int touches = Engine::Input::TouchCount();
    // Once a pinch ends, where it left the camera (a diagnostic line for tests that drive touches).
    if (_wasPinching && touches != 2)
        if (Engine::Camera* cam = CameraOrMain(_camera))
            Log::Info("MapDragger: 双指缩放结束，镜头大小 {:.2f}", cam->size);
    _wasPinching = touches == 2;
    if (touches == 0) {
        HandleMouseInput();
        HandleMouseWheel();
    } else if (touches == 1) {
        HandleSingleTouch();
    } else if (touches == 2) {
        HandlePinchZoom();
        HandleSingleTouch();
    }
}

void MapDragger::HandleMouseInput() {
    if (Engine::Input::ButtonPressed(0)) {
        MoveDistanceSqr = 0;
        _isDragEnable = !Core::UI::UIRaycastDetector::IsPointerOverUI(false);
        if (_isDragEnable) HandleBeginDrag(Engine::Input::MousePos());
    }
    if (Engine::Input::ButtonHeld(0) && _isDragEnable) HandleDrag(Engine::Input::MousePos());
    if (Engine::Input::ButtonReleased(0) && _isDragEnable) {
        _isDragEnable = false;
        HandleEndDrag();
    }
}

void MapDragger::HandleMouseWheel() {
    const float axis = Engine::Input::Wheel();  // the "Mouse ScrollWheel" axis
    if (axis == 0 || Core::UI::UIRaycastDetector::IsPointerOverUI(true)) return;
    HandleZoom(-axis);  // scrolling up (away from the player) zooms in
}

void MapDragger::HandleSingleTouch() {
    const auto& list = Engine::Input::TouchList();
    if (list.empty()) return;
    const Engine::Touch& touch = list.front();
    switch (touch.phase) {
        case Engine::TouchPhase::Began:
            // Every new gesture starts from zero, also one that begins over the interface: else a
            // tap on a cell guide after a drag would still read as a map move and be ignored.
            MoveDistanceSqr = 0;
            _handoverTouchId = -1;
            if (!Core::UI::UIRaycastDetector::IsPointerOverUI(false)) {
                HandleBeginDrag(touch.position);
                _isDraggingWithTouch = true;
                _dragTouchId = touch.id;
            } else {
                _isDraggingWithTouch = false;
                _dragTouchId = -1;
            }
            break;
        case Engine::TouchPhase::Moved:
        case Engine::TouchPhase::Stationary:
            if (_isDraggingWithTouch && touch.id == _dragTouchId) {
                if (touch.phase == Engine::TouchPhase::Moved) HandleDrag(touch.position);
            } else if (!_isDraggingWithTouch && touch.id == _handoverTouchId) {
                // The first finger of a pinch has lifted and the other one is now first: it drags
                // from where it is, not measured against the lifted finger's start point.
                _handoverTouchId = -1;
                HandleBeginDrag(touch.position);
                _isDraggingWithTouch = true;
                _dragTouchId = touch.id;
            }
            break;
        case Engine::TouchPhase::Ended:
            _isDraggingWithTouch = false;
            _dragTouchId = -1;
            _handoverTouchId = list.size() > 1 ? list[1].id : -1;
            HandleEndDrag();
            break;
        case Engine::TouchPhase::Canceled:
            _isDraggingWithTouch = false;
            _dragTouchId = -1;
            _handoverTouchId = -1;
            break;
    }
}

void MapDragger::HandlePinchZoom() {
    const auto& list = Engine::Input::TouchList();
    if (list.size() < 2) return;
    const Engine::Vec2 a = list[0].position, b = list[1].position;
    if (list[1].phase != Engine::TouchPhase::Began) {
        const float now = (a - b).Length();
        const float before = (_lastTouchPositions[0] - _lastTouchPositions[1]).Length();
        HandleZoom((before - now) * PinchZoomFactor);  // fingers apart: smaller size, zoomed in
    }
    _lastTouchPositions[0] = a;
    _lastTouchPositions[1] = b;
}

void MapDragger::HandleZoom(float zoomDelta) {
    Engine::Camera* cam = CameraOrMain(_camera);
    if (!cam || !std::isfinite(zoomDelta)) return;
    const float oldSize = cam->size;
    const Engine::Vec3 centre = cam->ScreenToWorld(cam->PixelSize() * 0.5f);
    const Engine::Vec3 p = cam->GetNode().Position();
    const float newSize = std::clamp(oldSize + ZoomSpeed * zoomDelta, MinOrthographicSize, MaxOrthographicSize);
    cam->size = newSize;
    RecalculateBoundaries();
    const float k = oldSize > 0 ? newSize / oldSize - 1 : 0;
    const Engine::Vec3 moved = ClampCameraPosition({p.x - k * (centre.x - p.x), p.y - k * (centre.y - p.y), CameraZ});
    cam->GetNode().SetPosition(moved);
    // A drag easing in flight would carry the camera back out of the new limits.
    if (_tweener.IsPlaying()) {
        _dragTarget = ClampCameraPosition(_dragTarget);
        _tweener.Retarget(_dragTarget);
    }
    GlobalEvents::NotifyOnMapZoom(newSize);
}

void MapDragger::HandleBeginDrag(Engine::Vec2 position) {
    _mouseScreenPosBeforeDrag = position;
    if (Engine::Camera* cam = CameraOrMain(_camera)) _cameraWorldPosBeforeDrag = cam->GetNode().Position();
    GlobalEvents::NotifyOnMapDrag(MapDragType::StartDrag);
}

void MapDragger::HandleDrag(Engine::Vec2 currentPosition) {
    Engine::Camera* cam = CameraOrMain(_camera);
    if (!cam) return;
    const Engine::Vec2 delta = _mouseScreenPosBeforeDrag - currentPosition;
    MoveDistanceSqr = delta.x * delta.x + delta.y * delta.y;
    const Engine::Vec3 world = Core::ToolKits::PositionConvert2D::ScreenUnitToWorldUnit(delta);
    MoveCameraTo(ClampCameraPosition(
        {_cameraWorldPosBeforeDrag.x + world.x, _cameraWorldPosBeforeDrag.y + world.y, CameraZ}));
}

void MapDragger::MoveCameraTo(Engine::Vec3 target) {
    Engine::Camera* cam = CameraOrMain(_camera);
    if (!cam) return;
    if (_tweener.IsPlaying()) {
        // A held, unmoved pointer asks for the same target every frame: let the move finish.
        if (target.x != _dragTarget.x || target.y != _dragTarget.y) _tweener.Retarget(target);
        _dragTarget = target;
        return;
    }
    _dragTarget = target;
    _tweener.Kill();
    _tweener = Engine::Tweens::Animate(Engine::Tweens::Position(&cam->GetNode()), target, DragEaseDuration).Keep();
}

void MapDragger::HandleEndDrag() { GlobalEvents::NotifyOnMapDrag(MapDragType::EndDrag); }

}  // namespace UI
