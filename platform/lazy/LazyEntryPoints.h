#pragma once
// Entry points of shared libraries that are opened on first use. A program (or module)
// that links these definitions instead of the libraries themselves records no dependency
// on them: kvtool's commands that never draw or play start without SDL, OpenGL, GLU,
// mpg123 and their dozens of dependencies, and the first call into one of them opens it.
//
// Each entry point is defined with the exact type the library's header declares (the
// compiler rejects a wrong parameter count) and calls the library's function, looked up
// once, on the first call, thread-safely. A library or function that cannot be found ends
// the program with status 1 and a one-line reason (an installation fault, which would
// otherwise have kept the program from starting at all).
//
// To add a function a program starts calling, add LAZY_ENTRY(parameter count, name) to the
// list of its library (kvtool's test of the libraries it maps shows one that is missing).
#include <cstddef>
#include <tuple>

// The function `name` of the shared library `file` (opened with global symbols).
void* lazy_library_symbol(const char* file, const char* name);

template <typename Function>
struct LazyEntryType;
template <typename Result_, typename... Arguments>
struct LazyEntryType<Result_(Arguments...)> {
  using Result = Result_;
  template <std::size_t I>
  using Argument = std::tuple_element_t<I, std::tuple<Arguments...>>;
};

#define LAZY_RESULT(name) LazyEntryType<decltype(::name)>::Result
#define LAZY_ARG(name, i) LazyEntryType<decltype(::name)>::Argument<i>
#define LAZY_TARGET(name)                                                                                          \
  static const auto target = reinterpret_cast<decltype(&::name)>(lazy_library_symbol(LAZY_LIBRARY, #name))

#define LAZY_ENTRY_0(name)                                                                                         \
  LAZY_RESULT(name) name()                                                                                         \
  {                                                                                                                \
    LAZY_TARGET(name);                                                                                             \
    return target();                                                                                               \
  }
#define LAZY_ENTRY_1(name)                                                                                         \
  LAZY_RESULT(name) name(LAZY_ARG(name, 0) a0)                                                                     \
  {                                                                                                                \
    LAZY_TARGET(name);                                                                                             \
    return target(a0);                                                                                             \
  }
#define LAZY_ENTRY_2(name)                                                                                         \
  LAZY_RESULT(name) name(LAZY_ARG(name, 0) a0, LAZY_ARG(name, 1) a1)                                               \
  {                                                                                                                \
    LAZY_TARGET(name);                                                                                             \
    return target(a0, a1);                                                                                         \
  }
#define LAZY_ENTRY_3(name)                                                                                         \
  LAZY_RESULT(name) name(LAZY_ARG(name, 0) a0, LAZY_ARG(name, 1) a1, LAZY_ARG(name, 2) a2)                         \
  {                                                                                                                \
    LAZY_TARGET(name);                                                                                             \
    return target(a0, a1, a2);                                                                                     \
  }
#define LAZY_ENTRY_4(name)                                                                                         \
  LAZY_RESULT(name) name(LAZY_ARG(name, 0) a0, LAZY_ARG(name, 1) a1, LAZY_ARG(name, 2) a2, LAZY_ARG(name, 3) a3)   \
  {                                                                                                                \
    LAZY_TARGET(name);                                                                                             \
    return target(a0, a1, a2, a3);                                                                                 \
  }
#define LAZY_ENTRY_5(name)                                                                                         \
  LAZY_RESULT(name) name(LAZY_ARG(name, 0) a0, LAZY_ARG(name, 1) a1, LAZY_ARG(name, 2) a2, LAZY_ARG(name, 3) a3,   \
                         LAZY_ARG(name, 4) a4)                                                                     \
  {                                                                                                                \
    LAZY_TARGET(name);                                                                                             \
    return target(a0, a1, a2, a3, a4);                                                                             \
  }
#define LAZY_ENTRY_6(name)                                                                                         \
  LAZY_RESULT(name) name(LAZY_ARG(name, 0) a0, LAZY_ARG(name, 1) a1, LAZY_ARG(name, 2) a2, LAZY_ARG(name, 3) a3,   \
                         LAZY_ARG(name, 4) a4, LAZY_ARG(name, 5) a5)                                               \
  {                                                                                                                \
    LAZY_TARGET(name);                                                                                             \
    return target(a0, a1, a2, a3, a4, a5);                                                                         \
  }
#define LAZY_ENTRY_7(name)                                                                                         \
  LAZY_RESULT(name) name(LAZY_ARG(name, 0) a0, LAZY_ARG(name, 1) a1, LAZY_ARG(name, 2) a2, LAZY_ARG(name, 3) a3,   \
                         LAZY_ARG(name, 4) a4, LAZY_ARG(name, 5) a5, LAZY_ARG(name, 6) a6)                         \
  {                                                                                                                \
    LAZY_TARGET(name);                                                                                             \
    return target(a0, a1, a2, a3, a4, a5, a6);                                                                     \
  }
#define LAZY_ENTRY_8(name)                                                                                         \
  LAZY_RESULT(name) name(LAZY_ARG(name, 0) a0, LAZY_ARG(name, 1) a1, LAZY_ARG(name, 2) a2, LAZY_ARG(name, 3) a3,   \
                         LAZY_ARG(name, 4) a4, LAZY_ARG(name, 5) a5, LAZY_ARG(name, 6) a6, LAZY_ARG(name, 7) a7)   \
  {                                                                                                                \
    LAZY_TARGET(name);                                                                                             \
    return target(a0, a1, a2, a3, a4, a5, a6, a7);                                                                 \
  }
#define LAZY_ENTRY_9(name)                                                                                         \
  LAZY_RESULT(name) name(LAZY_ARG(name, 0) a0, LAZY_ARG(name, 1) a1, LAZY_ARG(name, 2) a2, LAZY_ARG(name, 3) a3,   \
                         LAZY_ARG(name, 4) a4, LAZY_ARG(name, 5) a5, LAZY_ARG(name, 6) a6, LAZY_ARG(name, 7) a7,   \
                         LAZY_ARG(name, 8) a8)                                                                     \
  {                                                                                                                \
    LAZY_TARGET(name);                                                                                             \
    return target(a0, a1, a2, a3, a4, a5, a6, a7, a8);                                                             \
  }
#define LAZY_ENTRY_10(name)                                                                                        \
  LAZY_RESULT(name) name(LAZY_ARG(name, 0) a0, LAZY_ARG(name, 1) a1, LAZY_ARG(name, 2) a2, LAZY_ARG(name, 3) a3,   \
                         LAZY_ARG(name, 4) a4, LAZY_ARG(name, 5) a5, LAZY_ARG(name, 6) a6, LAZY_ARG(name, 7) a7,   \
                         LAZY_ARG(name, 8) a8, LAZY_ARG(name, 9) a9)                                               \
  {                                                                                                                \
    LAZY_TARGET(name);                                                                                             \
    return target(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);                                                         \
  }

#define LAZY_ENTRY(count, name) LAZY_ENTRY_##count(name)
