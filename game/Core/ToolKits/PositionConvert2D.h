#pragma once
// Conversions between the three spaces of the battle screen: screen pixels (pointer positions),
// world units of the board (seen by the orthographic main camera) and positions on the two
// canvases (the interface canvas over the screen and the scene canvas in the world).
#include "Core/ToolKits/CanvasType.h"
#include "core/Core.h"

namespace Engine {
class Camera;
namespace Ui {
class Canvas;
class Rectangle;
}  // namespace Ui
}  // namespace Engine

namespace Core::ToolKits {

class PositionConvert2D {
public:
    // The battle's camera and canvases; set by the battle scene when it starts. Without a bound
    // camera the scene's main camera is used.
    static void Bind(Engine::Camera* mainCamera, Engine::Ui::Canvas* uiCanvas, Engine::Ui::Canvas* sceneCanvas);

    // A pixel distance in world units: (dx, dy) x 2 x camera size / pixel height.
    static Engine::Vec3 ScreenUnitToWorldUnit(Engine::Vec2 screenDelta);
    // A pixel distance scaled by the interface canvas root's local scale.
    static Engine::Vec3 ScreenUnitToUIScaledWorldUnit(Engine::Vec2 screenDelta);
    // A world distance in interface units: its on-screen length divided by the canvas scale factor.
    static Engine::Vec2 WorldUnitToUIUnit(Engine::Vec2 offsetWorld);
    static Engine::Vec2 ScreenPointToWorldPoint(Engine::Vec2 screenPoint);
    static Engine::Vec2 WorldPointToScreenPoint(Engine::Vec2 worldPoint);
    // The world position of an interface-canvas element placed under the screen point; (0, 0, 0)
    // with a log line when the point cannot be converted.
    static Engine::Vec3 ScreenPointToUIPoint(Engine::Vec2 screenPosition);
    // A world point on the chosen canvas; an undefined canvas type is std::out_of_range("canvasType").
    static Engine::Vec2 WorldPointToUIPoint(Engine::Vec2 worldPoint, CanvasType canvasType);
    // The element's world position in the local space of its root interface node; (0, 0) when the
    // element is missing or its root is no interface node.
    static Engine::Vec2 GetLocalPositionRelativeToCanvasRoot(const Engine::Ui::Rectangle* rect);

private:
    static Engine::Camera* Camera();
};

}  // namespace Core::ToolKits
