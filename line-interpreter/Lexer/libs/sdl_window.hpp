// The desktop's canvas window: an SDL2 window with a software renderer.
#pragma once

struct SDL_Window;

namespace line::libs::canvas::sdl {

// The window; null until it is made and once it is closed.
SDL_Window* handle();

}  // namespace line::libs::canvas::sdl
