#include "sdl_library.hpp"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace line::libs::canvas::sdl {

Functions call;

namespace {

// The name of the library that programs built against SDL2 load.
constexpr const char* library_name = "libSDL2-2.0.so.0";

// One line: what failed, and the system loader's reason.
[[noreturn]] void fail(const std::string& what) {
  const char* why = dlerror();
  throw std::runtime_error("cannot open a window: " + what + (why != nullptr ? std::string(": ") + why : ""));
}

template <typename Function>
void find(void* library, const char* name, Function& slot) {
  void* found = dlsym(library, name);
  if (found == nullptr) {
    fail(std::string("no ") + name + " in " + library_name);
  }
  slot = reinterpret_cast<Function>(found);
}

bool loaded = false;

}  // namespace

void load() {
  if (loaded) {
    return;
  }
  // Never closed: the toolkit keeps threads and handlers of its own.
  void* library = dlopen(library_name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    fail(std::string("cannot load ") + library_name);
  }
#define TOY_SDL_FIND(name) find(library, "SDL_" #name, call.name);
  TOY_SDL_FUNCTIONS(TOY_SDL_FIND)
#undef TOY_SDL_FIND
  loaded = true;
}

}  // namespace line::libs::canvas::sdl
