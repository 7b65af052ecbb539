/*
 * Queues input events as they are fed in and folds them, once per input phase, into one state that
 * the query functions read. The injectors and Feed append through Push. Snapshot clears the
 * previous frame's edges, replays the queue in order, then works out touch phases and deltas.
 * Everything lives in the single InputState behind In(), so an injected event is invisible to the
 * queries until the next Snapshot.
 */
#include "input/Input.h"

#include <algorithm>
#include <array>

#include "core/Frame.h"

namespace Engine::Input {
namespace {
constexpr int kButtons = 3;
constexpr int kEmulatedTouchId = 0;

using Ev = InputEvent::Type;
using Event = InputEvent;

// A touch plus the flags from which Snapshot picks its phase. An ending touch first gets
// endPending or cancelPending, then shownEnded once that phase has been listed, and is erased when
// the following snapshot starts.
struct TouchRec {
    Touch t;
    // Position as the current snapshot began; the delta and the Moved test are measured from here.
    Vec2 lastPos;
    bool began = false;      // new since the last snapshot
    bool moved = false;
    bool endPending = false;
    bool cancelPending = false;
    bool shownEnded = false;
};

struct InputState {
    std::vector<Event> queue;
    std::vector<Event> taken;        // what the latest snapshot took in
    std::vector<TouchRec> touches;   // first-contact order
    std::vector<Touch> list;         // this snapshot
    Vec2 mouse, mouseLast, mouseDelta;
    std::array<bool, kButtons> held{}, pressed{}, released{};
    float wheel = 0;
    std::array<bool, size_t(Key::Count)> keyHeld{}, keyPressed{};
    bool emulation = false;
};
InputState& In() {
    static InputState s;
    return s;
}

// A fresh state also drops queued events, held buttons and keys, and the emulation switch.
void DoReset() { In() = InputState{}; }

// The flag sits outside InputState, so it survives DoReset and the hooks are not added a second
// time after a reset.
void EnsureHooks() {
    static bool done = false;
    if (done) return;
    done = true;
    Frame::AddPhaseHook(Phase::Input, &Snapshot);
    Frame::AddResetHook(&DoReset);
}

void Push(Event e) {
    EnsureHooks();
    In().queue.push_back(e);
}

// The pointer goes into the touches vector, so it must not be kept across a push_back or erase.
TouchRec* Find(int id) {
    for (auto& r : In().touches)
        if (r.t.id == id && !r.shownEnded) return &r;
    return nullptr;
}

bool ValidButton(int b) { return b >= 0 && b < kButtons; }
// Count is refused because it is the size of the key arrays, one past the last index. The cast to
// int catches negative ids that arrive through Feed.
bool ValidKey(Key k) { return int(k) >= 0 && k < Key::Count; }
}  // namespace

const std::vector<Touch>& TouchList() { return In().list; }
int TouchCount() { return int(In().list.size()); }
const Touch* FindTouch(int id) {
    for (auto& t : In().list)
        if (t.id == id) return &t;
    return nullptr;
}

Vec2 MousePos() { return In().mouse; }
Vec2 MouseDelta() { return In().mouseDelta; }
bool ButtonPressed(int b) { return ValidButton(b) && In().pressed[size_t(b)]; }
bool ButtonHeld(int b) { return ValidButton(b) && In().held[size_t(b)]; }
bool ButtonReleased(int b) { return ValidButton(b) && In().released[size_t(b)]; }
float Wheel() { return In().wheel; }
bool KeyPressed(Key k) { return ValidKey(k) && In().keyPressed[size_t(k)]; }
bool KeyHeld(Key k) { return ValidKey(k) && In().keyHeld[size_t(k)]; }

void InjectTouchDown(int id, Vec2 p) { Push({Ev::TouchDown, id, p}); }
void InjectTouchMove(int id, Vec2 p) { Push({Ev::TouchMove, id, p}); }
void InjectTouchUp(int id, Vec2 p) { Push({Ev::TouchUp, id, p}); }
void InjectTouchCancel(int id) { Push({Ev::TouchCancel, id, {}}); }
void InjectMouseMove(Vec2 p) { Push({Ev::MouseMove, 0, p}); }
void InjectMouseButton(int button, bool down) {
    if (!ValidButton(button)) return;
    Push({down ? Ev::MouseDown : Ev::MouseUp, button, {}});
}
// Scaled before queuing: 3 notches are stored as 0.3. Feed takes the stored amount as it is, so a
// replayed event is not scaled twice.
void InjectWheelNotches(float notches) { Push({Ev::Wheel, 0, {}, notches * 0.1f}); }
void InjectKey(Key key, bool down) {
    if (!ValidKey(key)) return;
    Push({down ? Ev::KeyDown : Ev::KeyUp, int(key), {}});
}

const std::vector<InputEvent>& SnapshotEvents() { return In().taken; }
// Checks button and key ids because Snapshot uses them as array indices without looking again.
// Touch ids are only compared, so any value passes.
void Feed(const InputEvent& event) {
    if (event.type == Ev::MouseDown || event.type == Ev::MouseUp) {
        if (!ValidButton(event.id)) return;
    } else if (event.type == Ev::KeyDown || event.type == Ev::KeyUp) {
        if (!ValidKey(Key(event.id))) return;
    }
    Push(event);
}
// Clears just the queue; touches, buttons and keys already taken in by earlier snapshots stay as
// they are.
void DropPending() { In().queue.clear(); }

void SetTouchEmulation(bool on) {
    EnsureHooks();
    In().emulation = on;
}
bool TouchEmulation() { return In().emulation; }

void Snapshot() {
    InputState& s = In();
    // Touches shown as ended last time are gone now.
    s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(), [](const TouchRec& r) { return r.shownEnded; }),
                    s.touches.end());
    for (auto& r : s.touches) {
        r.lastPos = r.t.position;
        r.moved = false;
        r.began = false;
    }
    s.pressed = {};
    s.released = {};
    s.wheel = 0;
    s.keyPressed = {};
    // Saved before the queue is replayed, so the delta spans all moves of the frame: 10, then 14,
    // then 20 gives 10.
    s.mouseLast = s.mouse;

    auto touchDown = [&](int id, Vec2 p) {
        if (TouchRec* r = Find(id)) {  // a repeated down for a live touch is a move
            r->t.position = p;
            r->moved = true;
            return;
        }
        TouchRec r;
        r.t.id = id;
        r.t.position = p;
        r.lastPos = p;
        r.began = true;
        s.touches.push_back(r);
    };
    auto touchMove = [&](int id, Vec2 p) {
        if (TouchRec* r = Find(id); r && !r->endPending && !r->cancelPending) {
            r->t.position = p;
            r->moved = true;
        }
    };
    auto touchUp = [&](int id, Vec2 p, bool cancel) {
        // The first end wins: after it, further moves, ups and cancels for this touch are ignored.
        if (TouchRec* r = Find(id); r && !r->endPending && !r->cancelPending) {
            // A cancel carries no position, so the touch stays where it last was.
            if (!cancel) r->t.position = p;
            (cancel ? r->cancelPending : r->endPending) = true;
        }
    };

    // The queue's storage goes back to it, so a steady stream of input allocates nothing.
    s.taken.swap(s.queue);
    // After the swap this holds the previous snapshot's events, which must go before new input is
    // queued.
    s.queue.clear();
    const std::vector<Event>& queue = s.taken;
    for (const Event& e : queue) {
        switch (e.type) {
            case Ev::TouchDown: touchDown(e.id, e.pos); break;
            case Ev::TouchMove: touchMove(e.id, e.pos); break;
            case Ev::TouchUp: touchUp(e.id, e.pos, false); break;
            case Ev::TouchCancel: touchUp(e.id, {}, true); break;
            case Ev::MouseMove:
                s.mouse = e.pos;
                if (s.emulation && s.held[0]) touchMove(kEmulatedTouchId, e.pos);
                break;
            case Ev::MouseDown:
                // A second down while held makes no new press. Down and up within one frame set
                // both pressed and released and leave held false.
                if (!s.held[size_t(e.id)]) {
                    s.held[size_t(e.id)] = true;
                    s.pressed[size_t(e.id)] = true;
                    // Button events carry no position, so the touch starts at the mouse position
                    // reached so far in the queue.
                    if (s.emulation && e.id == 0) touchDown(kEmulatedTouchId, s.mouse);
                }
                break;
            case Ev::MouseUp:
                if (s.held[size_t(e.id)]) {
                    s.held[size_t(e.id)] = false;
                    s.released[size_t(e.id)] = true;
                    if (s.emulation && e.id == 0) touchUp(kEmulatedTouchId, s.mouse, false);
                }
                break;
            case Ev::Wheel: s.wheel += e.amount; break;
            case Ev::KeyDown:
                // Must be tested before keyHeld is set, or no press would register. A key tapped
                // within one frame still reports pressed, though no longer held.
                if (!s.keyHeld[size_t(e.id)]) s.keyPressed[size_t(e.id)] = true;
                s.keyHeld[size_t(e.id)] = true;
                break;
            case Ev::KeyUp: s.keyHeld[size_t(e.id)] = false; break;
        }
    }
    s.mouseDelta = s.mouse - s.mouseLast;

    s.list.clear();
    for (auto& r : s.touches) {
        if (r.began) {
            r.t.phase = TouchPhase::Began;  // an end in the same frame shows next snapshot
        } else if (r.endPending || r.cancelPending) {
            r.t.phase = r.cancelPending ? TouchPhase::Canceled : TouchPhase::Ended;
            r.shownEnded = true;
        } else {
            // Only a net change counts as Moved: going from 5 to 9 and back to 5 within a frame is
            // Stationary.
            r.t.phase = (r.moved && r.t.position != r.lastPos) ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        // A touch put down at 10 and moved to 14 in the same frame shows position 14 with a zero
        // delta; the next snapshot measures from 14.
        r.t.deltaPosition = r.began ? Vec2{} : r.t.position - r.lastPos;
        s.list.push_back(r.t);
    }
}

void Reset() { DoReset(); }
}  // namespace Engine::Input
