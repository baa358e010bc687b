// Room for the deepest nesting a language allows, whatever stack limit the
// user's shell sets for the main thread.
#pragma once

#include <cstddef>
#include <functional>

namespace deep_stack {

// Runs `program` on a thread of its own with a stack of `bytes` (reserved,
// and used only as deep as the run goes) while the main thread waits, so
// that one thread does all the work, and ends the process from that thread
// with the status `program` returns: what the thread holds (the window
// toolkit's state for it among that) lives to the end. Where no such
// thread can be made, `program` runs on the calling thread.
[[noreturn]] void run_program(std::size_t bytes, const std::function<int()>& program);

}  // namespace deep_stack
