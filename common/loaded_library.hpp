// A shared library that a program opens only when it first needs it, so
// that runs which never do pay nothing for it; it stays open until the
// program ends. Failures throw std::runtime_error with one line: `context`,
// what failed and the system loader's reason.
#pragma once

#include <string_view>

namespace loaded_library {

void* open(const char* name, std::string_view context);

// The function of that name in `library`, opened under `library_name`.
void* function(void* library, const char* library_name, const char* name, std::string_view context);

template <class Function>
Function function_as(void* library, const char* library_name, const char* name, std::string_view context) {
  return reinterpret_cast<Function>(function(library, library_name, name, context));
}

}  // namespace loaded_library
