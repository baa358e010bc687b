#include "deep_stack.hpp"

#include <cstdlib>

#ifndef __EMSCRIPTEN__
#include <malloc.h>
#include <pthread.h>
#endif

namespace deep_stack {

#ifndef __EMSCRIPTEN__
namespace {

[[noreturn]] void* run_and_exit(void* program) {
  std::exit((*static_cast<const std::function<int()>*>(program))());
}

}  // namespace
#endif

void run_program(std::size_t bytes, const std::function<int()>& program) {
#ifndef __EMSCRIPTEN__
  pthread_attr_t attributes;
  pthread_t thread;
  auto* argument = const_cast<std::function<int()>*>(&program);
#ifdef M_ARENA_MAX
  // The thread allocates from the main heap, which grows in large steps; an
  // arena of its own would grow a page at a time, a system call each.
  mallopt(M_ARENA_MAX, 1);
#endif
  if (pthread_attr_init(&attributes) == 0) {
    const bool made = pthread_attr_setstacksize(&attributes, bytes) == 0 &&
                      pthread_create(&thread, &attributes, run_and_exit, argument) == 0;
    pthread_attr_destroy(&attributes);
    if (made) {
      pthread_join(thread, nullptr);  // never returns: the thread ends the process
    }
  }
#else
  (void)bytes;
#endif
  std::exit(program());
}

}  // namespace deep_stack
