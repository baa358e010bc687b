#include "library.hpp"

#include <vector>

namespace line::libs {

namespace {

std::vector<Library*>& registry() {
  static std::vector<Library*> libraries;
  return libraries;
}

}  // namespace

void initialise() {}

std::span<Library* const> all() { return registry(); }

}  // namespace line::libs
