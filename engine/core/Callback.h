#pragma once
// A void() callable for callbacks that are made by the thousand in a battle (a tween's or a
// sequence's OnStep and OnDone): one up to kInline bytes is stored in place, a larger one on the
// heap. std::function keeps only two pointers' worth in place and only for trivially copyable
// closures, so any closure holding an Engine::Handle (which notes its copies for cloning) cost an
// allocation. Move-only; an empty std::function or null pointer gives an empty Callback.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace Engine {

class Callback {
public:
    static constexpr size_t kInline = 48;

    Callback() = default;
    Callback(std::nullptr_t) {}
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, Callback> && std::is_invocable_r_v<void, D&>>>
    Callback(F&& f) {
        if constexpr (std::is_constructible_v<bool, const D&>)
            if (!static_cast<bool>(f)) return;
        if constexpr (sizeof(D) <= kInline && alignof(D) <= alignof(std::max_align_t)) {
            ::new (static_cast<void*>(_buffer)) D(std::forward<F>(f));
            _ops = &InlineOps<D>::ops;
        } else {
            *reinterpret_cast<D**>(_buffer) = new D(std::forward<F>(f));
            _ops = &HeapOps<D>::ops;
        }
    }
    Callback(Callback&& o) { Take(o); }
    Callback& operator=(Callback&& o) {
        if (this != &o) {
            Reset();
            Take(o);
        }
        return *this;
    }
    Callback& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    Callback(const Callback&) = delete;
    Callback& operator=(const Callback&) = delete;
    ~Callback() { Reset(); }

    explicit operator bool() const { return _ops != nullptr; }
    void operator()() const { _ops->call(_buffer); }
    // Whether the callable lives in place (for tests and benchmarks).
    bool Inline() const { return _ops && !_ops->heap; }

private:
    struct Ops {
        void (*call)(void*);
        void (*move)(void* from, void* to);  // leaves `from` destroyed
        void (*destroy)(void*);
        bool heap;
    };
    template <class D> struct InlineOps {
        static void Call(void* p) { (*static_cast<D*>(p))(); }
        static void Move(void* from, void* to) {
            D* f = static_cast<D*>(from);
            ::new (to) D(std::move(*f));
            f->~D();
        }
        static void Destroy(void* p) { static_cast<D*>(p)->~D(); }
        static constexpr Ops ops{&Call, &Move, &Destroy, false};
    };
    template <class D> struct HeapOps {
        static void Call(void* p) { (**static_cast<D**>(p))(); }
        static void Move(void* from, void* to) { *static_cast<D**>(to) = *static_cast<D**>(from); }
        static void Destroy(void* p) { delete *static_cast<D**>(p); }
        static constexpr Ops ops{&Call, &Move, &Destroy, true};
    };

    void Take(Callback& o) {
        if (!o._ops) return;
        o._ops->move(o._buffer, _buffer);
        _ops = o._ops;
        o._ops = nullptr;
    }
    void Reset() {
        if (!_ops) return;
        const Ops* ops = _ops;
        _ops = nullptr;
        ops->destroy(_buffer);
    }

    const Ops* _ops = nullptr;
    alignas(std::max_align_t) mutable unsigned char _buffer[kInline];
};

}  // namespace Engine
