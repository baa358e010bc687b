// Reading a script file whole as UTF-8 text with its line ends made line feeds.
#pragma once

#include <string>

#include "failure.hpp"

namespace source_text {

// The file could not be read; what() names the path and the reason.
class SourceError : public Failure {
 public:
  using Failure::Failure;
};

// Strict UTF-8 without a byte-order mark at its very start (one elsewhere is
// an ordinary character); CR LF and a lone CR become LF. Any size: only
// memory bounds it.
std::string read(const std::string& path);

// The same checks and line ends for bytes that were read by other means;
// `origin` stands for the path in the error.
std::string from_bytes(std::string bytes, const std::string& origin);

}  // namespace source_text
