#include "warnings.hpp"

#include "console.hpp"

namespace warnings {

void report(std::string_view where, std::string_view why) {
  console::flush();
  console::write_error({where, ": ", why, "\n"});
}

}  // namespace warnings
