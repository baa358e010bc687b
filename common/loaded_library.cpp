#include "loaded_library.hpp"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace loaded_library {

namespace {

[[noreturn]] void fail(std::string_view context, const std::string& what) {
  const char* why = dlerror();
  throw std::runtime_error(std::string(context) + what + (why != nullptr ? std::string(": ") + why : ""));
}

}  // namespace

void* open(const char* name, std::string_view context) {
  void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    fail(context, std::string("cannot load ") + name);
  }
  return library;
}

void* function(void* library, const char* library_name, const char* name, std::string_view context) {
  void* found = dlsym(library, name);
  if (found == nullptr) {
    fail(context, std::string("no ") + name + " in " + library_name);
  }
  return found;
}

}  // namespace loaded_library
