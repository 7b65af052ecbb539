#include "ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "log/Log.h"
#include "ui/Rectangle.h"
#include "ui/RectMath.h"
#include "ui/Ui.h"

namespace Engine::Ui {

namespace {
std::vector<Canvas*>& Registry() {
    static auto* all = new std::vector<Canvas*>();  // outlives every canvas, even at exit
    return *all;
}
uint64_t g_canvasSerial = 0;
}  // namespace

const std::vector<Canvas*>& Canvas::All() { return Registry(); }

Canvas::Canvas(const Canvas& o) : Component(o) {
    _mode = o._mode;
    _sortOrder = o._sortOrder;
    _reference = o._reference;
    _match = o._match;
    _scale = o._scale;
    _worldSize = o._worldSize;
    _drawLayer = o._drawLayer;
    _drawOrder = o._drawOrder;
    // A copy is a new canvas: it registers itself on creation and gets its own serial.
}

Canvas::~Canvas() {
    if (!_registered) return;
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void Canvas::Register() {
    if (_registered) return;
    _registered = true;
    _serial = ++g_canvasSerial;
    Registry().push_back(this);
    Detail::EnsureHooks();
}

void Canvas::OnCreate() {
    Register();
    GetNode().GetOrAdd<Rectangle>();
    _lastScreen = {-1, -1};
    Refresh();
}

Rectangle* Canvas::Root() const { return GetNode().Find<Rectangle>(); }

bool Canvas::IsNested() const {
    for (Node* n = GetNode().Parent(); n; n = n->Parent())
        if (n->Find<Canvas>()) return true;
    return false;
}

void Canvas::SetMode(CanvasMode m) {
    if (m != CanvasMode::Overlay && m != CanvasMode::World) {
        Log::Warning("Canvas {}: unknown mode {}, kept the old one", GetNode().Path(), static_cast<int>(m));
        return;
    }
    _mode = m;
    _lastScreen = {-1, -1};
    Refresh();
}

void Canvas::SetReferenceResolution(Vec2 r) {
    if (!(std::isfinite(r.x) && std::isfinite(r.y) && r.x > 0 && r.y > 0)) {
        Log::Warning("Canvas {}: reference resolution {}x{} refused, kept {}x{}", GetNode().Path(), r.x, r.y,
                     _reference.x, _reference.y);
        return;
    }
    _reference = r;
    _lastScreen = {-1, -1};
    Refresh();
}

void Canvas::SetMatch(float m) {
    if (!std::isfinite(m)) {
        Log::Warning("Canvas {}: match weight must be finite, kept {}", GetNode().Path(), _match);
        return;
    }
    _match = Clamp01(m);
    _lastScreen = {-1, -1};
    Refresh();
}

void Canvas::SetWorldSize(Vec2 size) {
    if (!(std::isfinite(size.x) && std::isfinite(size.y) && size.x >= 0 && size.y >= 0)) {
        Log::Warning("Canvas {}: world size {}x{} refused", GetNode().Path(), size.x, size.y);
        return;
    }
    _worldSize = size;
    _lastScreen = {-1, -1};
    Refresh();
}

void Canvas::Refresh() {
    Rectangle* root = Root();
    if (!root || NodePtr() == nullptr) return;
    if (IsNested()) return;  // an inner canvas is laid out as a plain rectangle of the outer one
    const Vec2 screen = ScreenSize();
    if (screen == _lastScreen && root->IsCanvasRoot()) return;
    _lastScreen = screen;
    Node& node = GetNode();
    if (_mode == CanvasMode::Overlay) {
        _scale = RectMath::ScaleFactor(screen, _reference, _match);
        // The root of an overlay canvas is a scene root in screen space: centre of the screen,
        // uniformly scaled, so world positions of overlay nodes are screen pixels.
        node.SetLocalPosition({screen.x * 0.5f, screen.y * 0.5f, 0});
        node.SetLocalRotation(0);
        node.SetLocalScale({_scale, _scale, 1});
        root->SetDrivenByCanvas({screen.x / _scale, screen.y / _scale}, true);
    } else {
        _scale = 1;
        root->SetDrivenByCanvas(_worldSize, false);
    }
    Detail::MarkLayoutDirty();
}

}  // namespace Engine::Ui
