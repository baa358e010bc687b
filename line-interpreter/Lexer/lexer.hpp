// The line lexer: turns the lines of a source into statements, variables,
// user functions and library switches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "arithmetic.hpp"
#include "name_table.hpp"

namespace line {

// Statement records keep views of their texts; the lex result that holds
// them also holds the buffers they point into (`TextOwners`).
struct CommandStatement {
  std::string_view word;
  std::string_view value;
};
struct Declaration {
  std::string_view kind;  // "string", "integer" or "float"
  std::string_view name;
};
using Statement = std::variant<CommandStatement, Declaration>;

using Value = std::variant<std::string, arithmetic::Number>;
struct Variable {
  Value value;
  std::string_view tag;  // "str", "int" or "float"
};

using Variables = NameTable<Variable>;

using TextOwners = std::vector<std::shared_ptr<const void>>;

// A list of lines without line ends, with the buffers the views point into.
struct Lines {
  std::vector<std::string_view> items;
  TextOwners owners;
};

// The recorded lines of a user function: one list shared by the recording
// state and the user-function table that the recording run builds.
using RecordedLines = std::shared_ptr<Lines>;
using UserFunctions = NameTable<RecordedLines>;
using LibrarySwitches = std::vector<bool>;

struct LexResult {
  std::vector<Statement> lexems;
  Variables variables;
  UserFunctions user_functions;
  LibrarySwitches used_libs;
  TextOwners owners;
};

// Bounds on nesting and on total work, shared by every run of one program,
// so that no script (a function calling itself twice, a file including
// another twice at every level) can hang the program or exhaust its memory.
struct Limits {
  static constexpr int max_include_depth = 100;
  static constexpr int max_call_depth = 1000;
  static constexpr std::size_t max_statements = std::size_t{1} << 24;  // per lex result
  static constexpr std::uint64_t line_cost = 1;
  static constexpr std::uint64_t call_cost = 8;
  static constexpr std::uint64_t include_cost = 64;  // reading a file costs far more than a line
  // Reading and lexing are linear in the bytes, so a long line costs one
  // unit more for every this many bytes: without that, a function body of
  // two long lines could make the program lex gigabytes.
  static constexpr std::uint64_t bytes_per_unit = 64;

  // Work beyond what the top-level source earns (see scale_to): enough for
  // calls nested to the depth bound with bodies of a thousand lines.
  std::uint64_t work_left = std::uint64_t{1} << 20;

  // The source's own lexing always fits, and a program may do four times
  // as much again in calls and includes beyond the fixed allowance, so that
  // large programs are never cut short while a small one that explodes ends
  // within about a second.
  void scale_to(const Lines& source) { work_left += 5 * lexing_work(source); }

  // Charges an include of `path` whose lines are `lines`, before they are
  // lexed. The first reading of each included file is input, like the
  // source, and costs nothing; reading it again is work. So a program of
  // many files is never cut short, while files that include each other over
  // and over are.
  void spend_include(std::string_view path, const Lines& lines);
  NameTable<bool> files_read;  // the paths included so far
  // Whole-number arithmetic of initialisers and log values.
  arithmetic::WorkBudget numbers;

  static std::uint64_t line_work(std::string_view line) { return line_cost + line.size() / bytes_per_unit; }
  // Lexing every line of `lines`.
  static std::uint64_t lexing_work(const Lines& lines);
  // Reading the file that `lines` came from, the part after its end line included.
  static std::uint64_t reading_work(const Lines& lines);

  // Throws once the program has done all the work it may do.
  void spend(std::uint64_t units);
};

// Thrown by a run that fails; every enclosing run fails with it.
class LexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Lexer {
 public:
  // The source's lines; throws source_text::SourceError when it cannot be read.
  static Lines open_file(const std::string& file = "prog.a");

  // The lex result, or nothing when the lines hold no program. Throws when
  // the run fails. Inclusion inside it nests at most max_include_depth deep.
  static std::optional<LexResult> get_lexems(const Lines& strings, Limits& limits);
};

}  // namespace line
