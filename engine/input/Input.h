#pragma once
// One snapshot of touch, mouse and wheel per frame, taken in the input phase (before pointer
// dispatch). Device events and injected input take the same path: everything fed in between two
// snapshots shows up in the next one. Positions are screen pixels, bottom-left origin, y up.
#include <cstdint>
#include <vector>

#include "core/Math.h"

namespace Engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// The keys the game reacts to (desktop habits); everything else is not reported.
// Backquote is the key left of 1 (the game opens its developer panel with it). New keys go last:
// recorded input keeps the keys by number.
enum class Key { Escape = 0, F, Backquote, Count };

// One piece of input as it was fed in, as plain data: a resumable battle records what each
// snapshot took in and feeds the same back frame by frame.
struct InputEvent {
    enum class Type : uint8_t { TouchDown, TouchMove, TouchUp, TouchCancel, MouseMove, MouseDown, MouseUp, Wheel, KeyDown, KeyUp };
    Type type = Type::MouseMove;
    int id = 0;       // touch id, mouse button or key
    Vec2 pos;         // touches and the mouse
    float amount = 0; // the wheel, on its axis (0.1 a notch)
};

struct Touch {
    int id = 0;                // stable for the touch's whole life
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;
    Vec2 deltaPosition;        // since the previous snapshot
};

namespace Input {
// In order of first contact. An ending touch shows Ended (or Canceled) in exactly one snapshot.
const std::vector<Touch>& TouchList();
int TouchCount();
const Touch* FindTouch(int id);  // null when not in this snapshot

Vec2 MousePos();
Vec2 MouseDelta();
bool ButtonPressed(int button);   // 0 left, 1 right, 2 middle: went down since the last snapshot
bool ButtonHeld(int button);
bool ButtonReleased(int button);  // went up since the last snapshot
// The scroll axis ("Mouse ScrollWheel"): +-0.1 per notch, fractional on trackpads, positive
// means away from the user.
float Wheel();
// Went down since the last snapshot (key repeats do not count) / is down now.
bool KeyPressed(Key key);
bool KeyHeld(Key key);

// Feeding input (the SDL backend and tests). Touch ids are small integers chosen by the caller;
// a touch that begins and ends between two snapshots still shows Began, then Ended.
void InjectTouchDown(int id, Vec2 position);
void InjectTouchMove(int id, Vec2 position);
void InjectTouchUp(int id, Vec2 position);
void InjectTouchCancel(int id);
void InjectMouseMove(Vec2 position);
void InjectMouseButton(int button, bool down);
void InjectWheelNotches(float notches);   // 1 notch = 0.1 on the axis
void InjectKey(Key key, bool down);

// Desktop touch emulation: the left mouse button also drives touch id 0 (for phone-only paths).
// Recording and replaying: the events the latest snapshot took in, in order (kept until the next
// snapshot); feeding one back exactly as it was taken; dropping what was fed since the last
// snapshot (the window's own input while a recorded battle is caught up).
const std::vector<InputEvent>& SnapshotEvents();
void Feed(const InputEvent& event);
void DropPending();

void SetTouchEmulation(bool on);
bool TouchEmulation();

void Snapshot();  // the input phase (run by the frame loop)
void Reset();
}  // namespace Input
}  // namespace Engine
