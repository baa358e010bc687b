// The window system under the canvas library, one of two chosen by the
// build: an SDL2 window on the desktop (sdl_window.cpp), or an HTML canvas
// in the web page (html_canvas.cpp). The library keeps the sizes, the title
// and the lines (canvas.hpp: `root` and `canv`); a backend shows them.
#pragma once

#include <vector>

#include "canvas.hpp"

namespace line::libs::canvas::window {

// Start-up: makes sure that the window can be made when a script first
// needs it, without making it yet if that costs the start-up much. Throws
// std::runtime_error when no window system can be reached.
void reach();

// The window, hidden, with the default title and a surface of the default
// size, unless it exists already: the script's first canvas statement makes
// it. Throws std::runtime_error, which ends the run, when it cannot be made
// after all.
void create();

// Makes the window what `root` and `canv` now say, after a
// canvas.init-canvas: inside size, minimum size, title, and the top-left
// corner of the screen.
void configure();

// Shows the window with these lines, already clipped to the surface, and
// waits until the user closes it; the window is then gone.
void show_until_closed(const std::vector<Segment>& visible);

}  // namespace line::libs::canvas::window
