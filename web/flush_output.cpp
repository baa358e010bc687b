// Called by the page's worker (worker.js) after a run crashed, so that the
// output the program still held shows beside the crash.
#include <emscripten/emscripten.h>

#include "console.hpp"

extern "C" EMSCRIPTEN_KEEPALIVE void page_flush_output() { console::flush(); }
