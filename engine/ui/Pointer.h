#pragma once
// Pointer events over interface graphics and world colliders. Each frame, before Update, every
// pointer (the mouse and each touch) is hit-tested; the nearest hit decides. Handlers are
// components that also derive from Ui::PointerReceiver and say which kinds they take; an event
// goes to the nearest node, from the hit node up through its ancestors, that has one.
#include <cstdint>
#include <vector>

#include "core/Core.h"

namespace Engine {

enum class PointerKind : uint32_t {
    Enter = 0,
    Exit,
    Down,
    Up,
    Click,
    DragBegin,
    Drag,
    DragEnd,
    Scroll,  // mouse wheel over the receiver; delta.y holds the wheel amount
};
constexpr uint32_t PointerBit(PointerKind k) { return 1u << static_cast<uint32_t>(k); }
constexpr uint32_t kPointerDragKinds =
    PointerBit(PointerKind::DragBegin) | PointerBit(PointerKind::Drag) | PointerBit(PointerKind::DragEnd);
constexpr uint32_t kPointerPressKinds =
    PointerBit(PointerKind::Down) | PointerBit(PointerKind::Up) | PointerBit(PointerKind::Click);

struct PointerEvent {
    PointerKind kind = PointerKind::Enter;
    int pointerId = -1;     // -1 is the mouse; touches use their own stable ids
    Vec2 position;          // screen pixels, bottom-left origin
    Vec2 delta;             // movement since the previous event of this pointer (wheel for Scroll)
    Vec2 pressPosition;     // where the current press began
};

const char* PointerKindName(PointerKind k);

namespace Ui {

class Canvas;

struct Hit {
    Node* node = nullptr;
    bool fromInterface = false;
    Canvas* canvas = nullptr;  // null for world colliders
    Vec3 worldPoint;
};

// Mix into a component (next to Engine::Component) to receive pointer events in OnPointer.
class PointerReceiver {
public:
    virtual ~PointerReceiver() = default;
    // Bit set of PointerBit(kind) this receiver handles.
    virtual uint32_t PointerKinds() const = 0;
    // False makes the receiver ignore pointers (the hit still stops at its graphic).
    virtual bool AcceptsPointer() const { return true; }
};

namespace Pointer {

constexpr int kMouseId = -1;

// Every receiver under the screen point, nearest first: overlay canvases by sort order (highest
// first) and reverse draw order within, then world-space canvases by camera distance, then world
// colliders by world z ascending and creation order. Reuses `out`'s storage.
void HitAll(Vec2 screenPoint, std::vector<Hit>& out);

float DragThreshold();
void SetDragThreshold(float pixels);  // default 10

// One pointer's input for one frame. The pointer phase builds these from the input snapshot;
// tests may feed them directly.
struct Sample {
    int id = kMouseId;
    Vec2 position;
    bool pressed = false;    // went down this frame
    bool released = false;   // went up this frame
    bool canceled = false;   // the platform took the pointer away (no click)
    bool held = false;       // down at the snapshot (tells the order of a press and a release)
    bool hoverAlways = true; // the mouse hovers every frame; touches only while pressed
    float wheel = 0;
};
void Feed(const Sample& sample);
// Reads the input snapshot and feeds the mouse and every touch (the pointer phase body).
void DispatchFrame();

// Queries for game code.
Node* Hovered(int pointerId);          // the nearest hovered node, or null
Node* PressTarget(int pointerId);
bool IsDragging(int pointerId);
bool IsPressed(int pointerId);
// Topmost hit at a screen point is an interface graphic.
bool IsOverInterface(Vec2 screenPoint);

// Drops every pointer's press, drag and hover state (scene teardown) without sending events.
void Reset();

}  // namespace Pointer
}  // namespace Ui
}  // namespace Engine
