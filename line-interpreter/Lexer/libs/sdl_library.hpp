// SDL2 as the canvas window uses it: loaded when a script first makes its
// window, since console scripts never need it (start-up rows: the library
// and the fifty it links cost more than the rest of start-up).
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

namespace line::libs::canvas::sdl {

// The functions called, each under its name without the SDL_ prefix.
#define TOY_SDL_FUNCTIONS(F)                                                                                    \
  F(CreateRenderer) F(CreateWindow) F(DestroyRenderer) F(DestroyWindow) F(EventState) F(GetCurrentVideoDriver) \
  F(GetError) F(GetWindowWMInfo) F(InitSubSystem) F(LogSetOutputFunction) F(RenderClear) F(RenderDrawLine)     \
  F(RenderPresent) F(SetHint) F(SetHintWithPriority) F(SetRenderDrawColor) F(SetWindowMinimumSize)             \
  F(SetWindowPosition) F(SetWindowSize) F(SetWindowTitle) F(ShowWindow) F(WaitEvent)

struct Functions {
#define TOY_SDL_POINTER(name) decltype(&SDL_##name) name = nullptr;
  TOY_SDL_FUNCTIONS(TOY_SDL_POINTER)
#undef TOY_SDL_POINTER
};

// Valid once load() has returned.
extern Functions call;

// Loads the library and finds its functions, once; throws
// std::runtime_error, naming what is missing, when it cannot.
void load();

}  // namespace line::libs::canvas::sdl
