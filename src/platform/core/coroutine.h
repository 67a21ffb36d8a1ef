#pragma once
// The one place that includes the coroutine header. The browser toolchain's libc++ 13 only
// ships the Coroutines TS version under <experimental/coroutine>; everything else has <coroutine>.
#if __has_include(<coroutine>)
#include <coroutine>
namespace platform::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace platform::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace platform::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace platform::coro
#else
#error "this toolchain has no coroutine support"
#endif
