#pragma once
// The one place that knows where the coroutine support lives: GCC's libstdc++ has <coroutine>,
// the browser toolchain's libc++ 14 only <experimental/coroutine>. Everything else includes this
// header and spells the types Engine::Co::...
#if __has_include(<coroutine>) && !defined(BF_FORCE_EXPERIMENTAL_COROUTINE)
#include <coroutine>
namespace Engine::Co {
template <class P = void>
using Handle = std::coroutine_handle<P>;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace Engine::Co
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace Engine::Co {
template <class P = void>
using Handle = std::experimental::coroutine_handle<P>;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace Engine::Co
#else
#error "no coroutine support in this standard library"
#endif
