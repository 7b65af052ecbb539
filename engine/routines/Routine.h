#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   Engine::Routine Card::Cooldown() {
//       while (_left > 0) { _left -= Engine::Time::Dt(); co_await Engine::NextFrame(); }
//   }
//   Engine::StartRoutine(*this, Cooldown());
//
// A coroutine lambda keeps its captures in the lambda object, not in the coroutine frame: keep the
// lambda alive while the routine runs, or pass what it needs as parameters (which are copied into
// the frame). A member function routine likewise needs its object, which ownership guarantees.
//
// Starting runs the body up to its first suspension. Later resumes happen once per frame at most,
// in the routine phase, in start order. A routine dies with its owner: when the owner's node leaves
// the active hierarchy or is destroyed, or the component is destroyed. Stopping destroys the
// coroutine frame, so the locals' destructors run.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

#include "core/Coroutine.h"

namespace Engine {

class Component;
class Routine;

namespace Detail {
struct RoutineRecord;
void* RoutineAlloc(std::size_t size);
void RoutineFree(void* p, std::size_t size);
// What a suspended routine waits for; set by the awaitables below.
enum class RoutineWait { None, NextFrame, Scaled, Real, Until };
void SetRoutineWait(RoutineRecord* r, RoutineWait kind, double seconds, bool (*pred)(const void*),
                    const void* predObject);
void SetRoutineCurrent(RoutineRecord* r, Co::Handle<> h);
}  // namespace Detail

class Routine {
public:
    struct FinalAwaiter;
    struct promise_type {
        Detail::RoutineRecord* record = nullptr;  // the root routine's record, shared by sub-routines
        Co::Handle<> parent;                      // set while awaited as a sub-routine
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Co::Handle<promise_type>::from_promise(*this)); }
        Co::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept;
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        // Frames come from a size-class pool: a card cooldown or a fade per click must not hit the
        // general allocator every time.
        static void* operator new(std::size_t size) { return Detail::RoutineAlloc(size); }
        static void operator delete(void* p, std::size_t size) noexcept { Detail::RoutineFree(p, size); }
    };
    using Handle = Co::Handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        // A finished sub-routine hands control straight back to the routine awaiting it.
        Co::Handle<> await_suspend(Handle h) noexcept {
            promise_type& p = h.promise();
            if (p.parent) {
                Detail::SetRoutineCurrent(p.record, p.parent);
                return p.parent;
            }
            return Co::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { Reset(); _h = std::exchange(o._h, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }
    explicit operator bool() const { return bool(_h); }

    // ---- awaited as a sub-routine: it starts at once and the caller continues when it ends ----
    bool await_ready() const noexcept { return !_h || _h.done(); }
    template <class P>
    Co::Handle<> await_suspend(Co::Handle<P> caller) noexcept {
        static_assert(std::is_same_v<P, promise_type>, "sub-routines can only be awaited inside a Routine");
        promise_type& child = _h.promise();
        child.record = caller.promise().record;
        child.parent = caller;
        Detail::SetRoutineCurrent(child.record, _h);
        return _h;
    }
    void await_resume() {
        if (_h && _h.promise().error) std::rethrow_exception(std::exchange(_h.promise().error, nullptr));
    }

    Handle Release() { return std::exchange(_h, {}); }

private:
    explicit Routine(Handle h) : _h(h) {}
    void Reset() {
        if (_h) _h.destroy();
        _h = {};
    }
    Handle _h;
};

inline Routine::FinalAwaiter Routine::promise_type::final_suspend() noexcept { return {}; }

// Generation-checked: a handle of a finished or stopped routine just reads as not running.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    bool operator==(const RoutineHandle& o) const { return _slot == o._slot && _gen == o._gen; }
    uint32_t Slot() const { return _slot; }

private:
    friend struct RoutineAccess;
    uint32_t _slot = 0, _gen = 0;
};

// Refused (warning, empty handle) when the owner is not active in the hierarchy or destroyed.
RoutineHandle StartRoutine(Component& owner, Routine routine);
void StopRoutine(const RoutineHandle& h);    // stopping a finished routine does nothing
void StopAllRoutines(Component& owner);
int RunningRoutineCount();                   // all owners, for tests and diagnostics

// ---- waits ------------------------------------------------------------------------------------
namespace Detail {
struct RoutineAwaiterBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
}  // namespace Detail

// Resumes in the next frame's routine phase, even at time scale 0.
struct NextFrame : Detail::RoutineAwaiterBase {
    bool await_suspend(Routine::Handle h) noexcept {
        if (!h.promise().record) return false;
        Detail::SetRoutineCurrent(h.promise().record, h);
        Detail::SetRoutineWait(h.promise().record, Detail::RoutineWait::NextFrame, 0, nullptr, nullptr);
        return true;
    }
};

namespace Detail {
struct TimeWait : RoutineAwaiterBase {
    double seconds;
    bool scaled;
    bool await_suspend(Routine::Handle h) noexcept {
        if (!h.promise().record) return false;
        SetRoutineCurrent(h.promise().record, h);
        // t <= 0 (and NaN) behaves as one frame, never as "no wait at all".
        if (!(seconds > 0)) SetRoutineWait(h.promise().record, RoutineWait::NextFrame, 0, nullptr, nullptr);
        else SetRoutineWait(h.promise().record, scaled ? RoutineWait::Scaled : RoutineWait::Real, seconds, nullptr, nullptr);
        return true;
    }
};
}  // namespace Detail

// Scaled seconds, added up from the frame after the suspension (frozen at scale 0).
inline Detail::TimeWait Seconds(double t) { return {{}, t, true}; }
// Unscaled seconds: popups, fades and sound fades during a pause.
inline Detail::TimeWait RealSeconds(double t) { return {{}, t, false}; }

// Checked once per frame in the routine phase, from the frame after the suspension.
template <class F>
struct UntilWait : Detail::RoutineAwaiterBase {
    mutable F pred;
    static bool Check(const void* self) { return static_cast<bool>(static_cast<const UntilWait*>(self)->pred()); }
    bool await_suspend(Routine::Handle h) noexcept {
        if (!h.promise().record) return false;
        Detail::SetRoutineCurrent(h.promise().record, h);
        Detail::SetRoutineWait(h.promise().record, Detail::RoutineWait::Until, 0, &Check, this);
        return true;
    }
};
template <class F>
UntilWait<std::decay_t<F>> Until(F&& pred) { return {{}, std::forward<F>(pred)}; }

// Waits until a handle stops being live (tweens, sequences, anything with IsLive()).
template <class H>
auto TweenDone(H handle) {
    return Until([handle]() { return !handle.IsLive(); });
}

}  // namespace Engine
