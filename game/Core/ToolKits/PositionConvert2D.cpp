/*
 * Converts points and distances between screen, world and canvas space, using a camera and two
 * canvases kept in file-wide handles that Bind sets together. Distances are only scaled, so where
 * the camera stands does not enter into them. A world point bound for the interface canvas goes to
 * the screen first and from there to the canvas, while the scene canvas takes it straight into its
 * local space.
 */
#include "Core/ToolKits/PositionConvert2D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "Core/ToolKits/Log.h"
#include "camera/Camera.h"
#include "input/Platform.h"
#include "scenes/Scenes.h"
#include "ui/Canvas.h"
#include "ui/Rectangle.h"
#include "ui/Ui.h"

namespace Core::ToolKits {

namespace {
Engine::Handle<Engine::Camera> g_camera;
Engine::Handle<Engine::Ui::Canvas> g_uiCanvas;
Engine::Handle<Engine::Ui::Canvas> g_sceneCanvas;

// The tolerance is a millionth of the larger magnitude. The tiny second term keeps it above zero,
// since otherwise two zeros would fail the strict comparison.
bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                       std::numeric_limits<float>::denorm_min() * 8);
}
}  // namespace

void PositionConvert2D::Bind(Engine::Camera* mainCamera, Engine::Ui::Canvas* uiCanvas, Engine::Ui::Canvas* sceneCanvas) {
    g_camera = mainCamera;
    g_uiCanvas = uiCanvas;
    g_sceneCanvas = sceneCanvas;
}

Engine::Camera* PositionConvert2D::Camera() {
    if (Engine::Camera* c = g_camera.Get()) return c;
    return Engine::Scenes::MainCamera();
}

Engine::Vec3 PositionConvert2D::ScreenUnitToWorldUnit(Engine::Vec2 d) {
    Engine::Camera* cam = Camera();
    if (!cam || cam->PixelHeight() <= 0) return {};
    // An orthographic camera shows 2 x size world units over its pixel height. With size 5 and
    // 1000 pixels k is 0.01, so a 50 pixel drag is 0.5 units.
    float k = 2 * cam->size / cam->PixelHeight();
    return {d.x * k, d.y * k, 0};
}

Engine::Vec3 PositionConvert2D::ScreenUnitToUIScaledWorldUnit(Engine::Vec2 d) {
    Engine::Ui::Canvas* canvas = g_uiCanvas.Get();
    // Without an interface canvas the scale is 1 and the distance comes back unchanged.
    Engine::Vec3 s = canvas ? canvas->GetNode().LocalScale() : Engine::Vec3{1, 1, 1};
    return {d.x * s.x, d.y * s.y, 0};
}

Engine::Vec2 PositionConvert2D::WorldUnitToUIUnit(Engine::Vec2 offsetWorld) {
    Engine::Camera* cam = Camera();
    if (!cam) return {};
    // Subtracting the projected world origin cancels the camera's position and leaves a pure
    // distance. If one unit covers 100 pixels and the scale factor is 2, an offset of (1, 0) gives
    // (50, 0).
    Engine::Vec2 screen = cam->WorldToScreen({offsetWorld, 0}) - cam->WorldToScreen({0, 0, 0});
    Engine::Ui::Canvas* canvas = g_uiCanvas.Get();
    float s = canvas ? canvas->ScaleFactor() : 1.0f;
    return s != 0 ? screen / s : screen;
}

Engine::Vec2 PositionConvert2D::ScreenPointToWorldPoint(Engine::Vec2 screenPoint) {
    Engine::Camera* cam = Camera();
    return cam ? cam->ScreenToWorld(screenPoint).xy() : Engine::Vec2{};
}

Engine::Vec2 PositionConvert2D::WorldPointToScreenPoint(Engine::Vec2 worldPoint) {
    Engine::Camera* cam = Camera();
    return cam ? cam->WorldToScreen({worldPoint, 0}) : Engine::Vec2{};
}

Engine::Vec3 PositionConvert2D::ScreenPointToUIPoint(Engine::Vec2 screenPosition) {
    Engine::Ui::Canvas* canvas = g_uiCanvas.Get();
    Engine::Ui::Rectangle* root = canvas ? canvas->Root() : nullptr;
    Engine::Vec2 local;
    // A missing canvas or root takes this path too, so past it canvas is known to be non-null.
    if (!root || !Engine::Ui::ScreenToLocal(*root, screenPosition, &local)) {
        Log::Error("({}, {}) 坐标转换失败，可能超出Canvas范围", screenPosition.x, screenPosition.y);
        return {};
    }
    float s = canvas->ScaleFactor();
    if (!Approximately(1, s)) local = local * s;
    Engine::Vec2 size = root->Size();
    Engine::Vec2 pivot = root->Pivot();
    // Moves the origin from the pivot to the centre of the root; a pivot of (0.5, 0.5) adds
    // nothing.
    local += Engine::Vec2{size.x * (0.5f - pivot.x), size.y * (0.5f - pivot.y)};
    Engine::Vec2 screen = Engine::Platform::ScreenSize();
    // Half a screen moves the origin away from the centre. With a centred pivot, scale 2 and a
    // 1920 x 1080 screen, local (100, 50) becomes (200, 100) and then (1160, 640).
    local += screen * 0.5f;
    return {local.x, local.y, 0};
}

Engine::Vec2 PositionConvert2D::WorldPointToUIPoint(Engine::Vec2 worldPoint, CanvasType canvasType) {
    switch (canvasType) {
        case CanvasType::SceneCanvas: {
            Engine::Ui::Canvas* canvas = g_sceneCanvas.Get();
            if (!canvas) return {};
            return canvas->GetNode().WorldToLocal({worldPoint, 0}).xy();
        }
        case CanvasType::UICanvas: return ScreenPointToUIPoint(WorldPointToScreenPoint(worldPoint)).xy();
    }
    // Reached only by a value cast from outside the enumeration, as both members return above.
    throw std::out_of_range("canvasType");
}

Engine::Vec2 PositionConvert2D::GetLocalPositionRelativeToCanvasRoot(const Engine::Ui::Rectangle* rect) {
    if (!rect) return {};
    // Climbs to the topmost ancestor, which is the element's own node when it has no parent.
    Engine::Node* root = &rect->GetNode();
    while (root->Parent()) root = root->Parent();
    if (!root->Find<Engine::Ui::Rectangle>()) return {};
    return root->WorldToLocal(rect->GetNode().Position()).xy();
}

}  // namespace Core::ToolKits
