// Reading a script file whole as UTF-8 text with its line ends made line feeds.
#pragma once

#include <stdexcept>
#include <string>

namespace source_text {

// The file could not be read; what() names the path and the reason.
class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Strict UTF-8 (a byte-order mark is an ordinary character); CR LF and
// a lone CR become LF.
std::string read(const std::string& path);

}  // namespace source_text
