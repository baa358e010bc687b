#include "sdl_library.hpp"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace line::libs::canvas::sdl {

Functions call;

namespace {

// The name of the library that programs built against SDL2 load.
constexpr const char* library_name = "libSDL2-2.0.so.0";

bool found = false;

[[noreturn]] void cannot_load(const std::string& what) {
  const char* why = dlerror();
  throw std::runtime_error("cannot open a window: " + what + (why != nullptr ? std::string(": ") + why : ""));
}

template <typename Function>
void find(void* library, const char* name, Function& slot) {
  slot = reinterpret_cast<Function>(dlsym(library, name));
  if (slot == nullptr) {
    cannot_load(std::string("no ") + name + " in " + library_name);
  }
}

}  // namespace

void load() {
  if (found) {
    return;
  }
  // Never closed: the toolkit keeps threads and handlers of its own.
  void* library = dlopen(library_name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    cannot_load(std::string("cannot load ") + library_name);
  }
#define TOY_SDL_FIND(name) find(library, "SDL_" #name, call.name);
  TOY_SDL_FUNCTIONS(TOY_SDL_FIND)
#undef TOY_SDL_FIND
  found = true;
}

}  // namespace line::libs::canvas::sdl
