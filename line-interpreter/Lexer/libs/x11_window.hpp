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

// Whether the window is gone: someone else destroyed it while it was hidden.
bool gone(SDL_Window* window);

// Runs `destroy`, which has the toolkit destroy the window, once someone
// else has destroyed it. The toolkit may still take the window for shown:
// no unmap reaches it when a window manager's frame around the window is
// destroyed, and the deletion of the manager's state property, which
// follows the window's destruction, reads to it as a map. It then hides
// the window first and waits for an unmap that a window that is gone never
// sends; that wait is answered here.
void destroy_gone(SDL_Window* window, void (*destroy)());

}  // namespace line::libs::canvas::x11
