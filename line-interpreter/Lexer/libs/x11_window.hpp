// What the canvas does to its window on an X11 display beyond what the
// toolkit does: a window that someone else destroys, or a display that goes
// away, must not kill the program with a protocol dump, and the window must
// carry the properties of an ordinary top-level window. The functions that
// take a window do nothing when it is not on an X11 display.
#pragma once

#include <string_view>

struct SDL_Window;
union SDL_Event;

namespace line::libs::canvas::x11 {

// Start-up: whether the X server that DISPLAY names accepts a connection.
// The connection is closed again: the toolkit opens its own once a window
// is needed.
bool answers();

// Takes over the display once the window exists: errors about the window
// are ignored (it may vanish at any moment), a lost connection ends the
// run with a one-line report naming `program` after flushing standard
// output, and the hints that the toolkit sets wrongly for a top-level
// window (transient for the root, a group leader that is no window) are
// removed.
void adopt(SDL_Window* window, std::string_view program);

// Makes the window's position hint say what was asked: the top-left corner
// of the screen, in place of the toolkit's first, centred position.
void hint_origin(SDL_Window* window);

// True for the toolkit's report of the X event that destroyed the window.
bool destroyed(const SDL_Event& event);

}  // namespace line::libs::canvas::x11
