// The reports of -W: one line on standard error for a failure that the
// language keeps silent, as "FILE:LINE: WHAT: WHY". Standard output is
// flushed first, so that on a terminal each report follows the output
// that came before it.
#pragma once

#include <string_view>

namespace warnings {

void report(std::string_view where, std::string_view why);

}  // namespace warnings
