#include "warnings.hpp"

#include <iostream>

#include "console.hpp"

namespace warnings {

void report(std::string_view where, std::string_view why) {
  console::flush();
  std::cerr << where << ": " << why << '\n';
}

}  // namespace warnings
