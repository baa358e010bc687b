// The semicolon-dialect engine: `Lexer` turns a script into tokens and
// variables, `parser` walks the tokens.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// What the reports of -W need to know of a script: the lexer fills it only
// when asked to, so that a run without -W keeps nothing per statement.
struct Origins {
  std::string file;  // the path as given
  // For each token, in order, the line on which its statement begins (its
  // first character that is not white space).
  std::vector<std::size_t> lines;
  // Set when the segments ran out before an ending keyword: the last line
  // that holds any text.
  std::optional<std::size_t> ran_out_at;

  // "FILE:LINE: WHAT"
  std::string where(std::size_t line, std::string_view what) const;
};

// Reads and lexes the script at `path`, relative to the working directory.
// No result when the script holds a command word outside the keyword table
// or has no ending keyword. Throws source_text::SourceError when the file
// cannot be read and LexError on a declaration that is too short. With
// `origins`, also fills them.
std::optional<LexResult> Lexer(const Dialect& dialect, const std::string& path = "prog.a",
                               Origins* origins = nullptr);

// The same on a script's text, once its line ends are line feeds; the
// result keeps a copy of the text.
std::optional<LexResult> lex_text(const Dialect& dialect, std::string_view source, Origins* origins = nullptr);

// Walks the tokens once against the variables, each command acting as the
// role of its keyword says. A failing statement is skipped; a LOG of no
// variable ends the walk. The keyword table is taken as the drivers hold it
// but not read: every command token carries its keyword's role. With the
// lexer's `origins`, every failure that the walk keeps silent is reported.
void parser(const TokenList& lexems, const Dictionary& dictionary, Variables& variables,
            const Origins* origins = nullptr);

}  // namespace semicolon
