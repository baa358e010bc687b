// The semicolon-dialect engine: `Lexer` turns a script into tokens and
// variables, `parser` walks the tokens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dialect.hpp"
#include "diagnostics.hpp"
#include "failure.hpp"
#include "model.hpp"
#include "scan.hpp"

namespace semicolon {

// The lexer could not make sense of a statement; the run stops.
class LexError : public Failure {
 public:
  using Failure::Failure;
};

// The last line of a text that holds anything but line feeds; 1 for an
// empty text: where a script that runs out of statements ends.
std::size_t last_line(std::string_view source);

// "string", "number" or "undefined" for a value; "func" for a command.
std::string_view type_name(Kind kind);

// Reads and lexes the script at `path`, relative to the working directory.
// No result when the script holds a command word outside the keyword table
// or has no ending keyword. Throws source_text::SourceError when the file
// cannot be read and LexError on a declaration that is too short.
std::optional<LexResult> Lexer(const Dialect& dialect, const std::string& path, Diagnostics& diagnostics);

// Where lexing stopped without a result: the statement whose command word
// is outside the keyword table, or whose declaration is too short. Lines
// and columns are counted only when the diagnostics are wanted.
struct Stop {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  std::string word;  // the command word
};

// The same on a script's text, once its line ends are line feeds; the
// result keeps a copy of the text, and `file` names it in reports. `path`
// says how the segments are read: the fuzz target lexes each input both
// ways and holds the results to be the same. `stop`, when given, learns
// where lexing stopped without a result.
std::optional<LexResult> lex_text(const Dialect& dialect, std::string_view source, Diagnostics& diagnostics,
                                  std::string file = "", scan::Path path = scan::Path::masks, Stop* stop = nullptr);
std::optional<LexResult> lex_text(const Dialect& dialect, std::string_view source);
// The same on a text already read, which the result then shares.
std::optional<LexResult> lex_text(const Dialect& dialect, std::shared_ptr<const source_text::Text> text,
                                  Diagnostics& diagnostics, std::string file, scan::Path path, Stop* stop);

// Walks the tokens once against the variables, each command acting as the
// role of its keyword says. A failing statement is skipped; a LOG of no
// variable ends the walk. The keyword table is taken as the drivers hold it
// but not read: every command token carries its keyword's row. Every
// failure that the walk keeps silent goes to `diagnostics`.
void parser(const TokenList& lexems, const Dictionary& dictionary, Variables& variables, Diagnostics& diagnostics);

// How the walk pairs the tokens: a command acts only on the token right
// after it, when that is a value token; a value token with no command right
// before it is passed over. Calls on_command(command, value or null) for
// each command token and on_stray(value) for each such value token, in
// order, until on_command returns false.
template <class OnCommand, class OnStray>
void walk_tokens(const Tokens& tokens, OnCommand on_command, OnStray on_stray) {
  Tokens::Reader reader(tokens);
  Token token;
  bool more = reader.next(token);
  while (more) {
    if (token.kind != Kind::command) {
      on_stray(token);
      more = reader.next(token);
      continue;
    }
    const Token command = token;
    more = reader.next(token);
    const bool takes_value = more && token.kind != Kind::command;
    if (!on_command(command, takes_value ? &token : nullptr)) {
      return;
    }
    if (takes_value) {
      more = reader.next(token);
    }
  }
}

void parser(const TokenList& lexems, const Dictionary& dictionary, Variables& variables);

}  // namespace semicolon
