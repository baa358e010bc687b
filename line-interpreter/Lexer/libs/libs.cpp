#include "library.hpp"

#include <vector>

#include "canvas.hpp"

namespace line::libs {

namespace {

std::vector<Library*>& registry() {
  static std::vector<Library*> libraries;
  return libraries;
}

}  // namespace

// Once per process; the canvas is slot 0.
void initialise() {
  if (registry().empty()) {
    canvas::start();
  }
  register_tables();
}

void register_tables() {
  if (registry().empty()) {
    registry().push_back(&canvas::library());
  }
}

std::span<Library* const> all() { return registry(); }

}  // namespace line::libs
