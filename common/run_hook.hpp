// What a host that embeds an interpreter may install to bound a run, as a
// fuzz target does: the interpreter calls it at every call and every include,
// and the host throws from it to stop the run. The programs install none, so
// every script runs to its end.
#pragma once

#include <functional>

using RunHook = std::function<void()>;
