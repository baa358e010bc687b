#include "sdl_library.hpp"

#include "loaded_library.hpp"

namespace line::libs::canvas::sdl {

Functions call;

namespace {

// The name of the library that programs built against SDL2 load.
constexpr const char* library_name = "libSDL2-2.0.so.0";
constexpr std::string_view failure_context = "cannot open a window: ";

bool found = false;

template <typename Function>
void find(void* library, const char* name, Function& slot) {
  slot = loaded_library::function_as<Function>(library, library_name, name, failure_context);
}

}  // namespace

void load() {
  if (found) {
    return;
  }
  // Never closed: the toolkit keeps threads and handlers of its own.
  void* library = loaded_library::open(library_name, failure_context);
#define TOY_SDL_FIND(name) find(library, "SDL_" #name, call.name);
  TOY_SDL_FUNCTIONS(TOY_SDL_FIND)
#undef TOY_SDL_FIND
  found = true;
}

}  // namespace line::libs::canvas::sdl
