// The words a document of each language may start a statement with, and a
// line on what each does, for hover and completion.
#pragma once

#include <string_view>
#include <vector>

#include "check.hpp"
#include "document.hpp"

namespace lsp {

struct WordHelp {
  std::string_view word;
  std::string_view help;  // what it does, with its parameters
};

// The command words of the language (for the semicolon dialect, of the
// keyword set in use), then the canvas commands for the line dialect.
std::vector<WordHelp> vocabulary(Language language, KeywordSet keywords);

}  // namespace lsp
