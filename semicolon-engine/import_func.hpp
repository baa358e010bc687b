// The semicolon-dialect engine: `Lexer` turns a script into tokens and
// variables, `parser` walks the tokens.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dialect.hpp"
#include "failure.hpp"
#include "tokens.hpp"
#include "variables.hpp"

namespace semicolon {

// The lexer could not make sense of a statement; the run stops.
class LexError : public Failure {
 public:
  using Failure::Failure;
};

struct LexResult {
  TokenList lexems;
  Variables variables;
};

// Reads and lexes the script at `path`, relative to the working directory.
// No result when the script holds a command word outside the keyword table
// or has no ending keyword. Throws source_text::SourceError when the file
// cannot be read and LexError on a declaration that is too short.
std::optional<LexResult> Lexer(const Dialect& dialect, const std::string& path = "prog.a");

// The same on a script's text, once its line ends are line feeds.
std::optional<LexResult> lex_text(const Dialect& dialect, std::string_view source);

// Walks the tokens once against the variables, each command acting as the
// role of its keyword says. A failing statement is skipped; a LOG of no
// variable ends the walk. The keyword table is taken as the drivers hold it
// but not read: every command token carries its keyword's role.
void parser(const TokenList& lexems, const Dictionary& dictionary, Variables& variables);

}  // namespace semicolon
