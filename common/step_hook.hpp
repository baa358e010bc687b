// How a host that embeds an interpreter bounds the work of a run, as a fuzz
// target does: the interpreter reports each step with its weight (about one
// unit per line lexed, per call, per 64-bit limb of a whole number touched),
// and the host throws from the hook to stop the run. The programs install
// none, so every script runs to its end.
#pragma once

#include <cstdint>
#include <functional>

using StepHook = std::function<void(std::uint64_t weight)>;

inline void report_step(const StepHook& hook, std::uint64_t weight) {
  if (hook) {
    hook(weight);
  }
}
