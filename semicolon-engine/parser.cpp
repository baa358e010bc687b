#include <cstdint>
#include <utility>

#include "console.hpp"
#include "failure.hpp"
#include "import_func.hpp"

namespace semicolon {

namespace {

// What a position tells the walk: go on with the next one, or stop.
enum class Next { position, stop };

// The walk's context: the variables it changes and where its reports go.
class Executor {
 public:
  Executor(const TokenList& lexems, Variables& variables, Diagnostics& diagnostics)
      : lexems_(lexems), variables_(variables), diagnostics_(diagnostics) {}

  // Token i of the list, which acts with the token after it.
  Next position(std::size_t i);

 private:
  Next log(const Token& value);
  void input(const Token& value);
  void remove(const Token& value);

  // Reports a failure that the walk keeps silent, at token i's statement.
  void silent(std::string_view subject, std::string_view reason);

  const TokenList& lexems_;
  Variables& variables_;
  Diagnostics& diagnostics_;
  std::uint32_t line_ = 0;  // the line of the statement of the token acting
  std::uint32_t column_ = 0;
  std::string_view keyword_;
};

void print_not_exist(std::string_view name) { console::print("Variable " + std::string(name) + " not exist!"); }

// "'NAME'" followed by the rest of a reason.
std::string quoted(std::string_view name, std::string_view rest) {
  std::string text;
  text.reserve(name.size() + rest.size() + 2);
  text += '\'';
  text += name;
  text += '\'';
  text += rest;
  return text;
}

// A command that does nothing at run time fails at nothing, with or
// without a value.
bool acts(Role role) { return role == Role::log || role == Role::input || role == Role::remove; }

void Executor::silent(std::string_view subject, std::string_view reason) {
  if (diagnostics_.wanted()) {
    diagnostics_.report(Position{lexems_.file, line_, column_}, subject, reason);
  }
}

Next Executor::position(std::size_t i) {
  const auto& tokens = lexems_.tokens;
  const Token& token = tokens[i];
  line_ = token.line;
  column_ = token.column;
  if (token.kind != Kind::command) {
    if (i == 0 || tokens[i - 1].kind != Kind::command) {  // else the command before it took it as its value
      silent("value", "no keyword before it: a statement led by a space or a '#' comment is passed over");
    }
    return Next::position;
  }
  const Role role = token.role;
  if (!acts(role)) {
    return Next::position;  // the lexer's work, or none
  }
  keyword_ = token.text;
  const Token* const next = value_for(lexems_, i);
  if (next == nullptr) {
    silent(keyword_, "no value follows");
    return Next::position;
  }
  const Token& value = *next;
  try {
    switch (role) {
      case Role::log:
        return log(value);
      case Role::input:
        input(value);
        break;
      case Role::remove:
        remove(value);
        break;
      case Role::declaration:
      case Role::ending:
      case Role::inert:
        break;
    }
  } catch (const Failure& failure) {
    silent(keyword_, failure.what());  // a failing statement is skipped without a word
  }
  return Next::position;
}

// LOG prints a string as the lexer made it and a number's digits; an
// undefined value names the variable whose value slot it prints, and one
// that names no variable, or an entry without a value slot, stops the walk.
Next Executor::log(const Token& value) {
  if (value.kind != Kind::undefined) {
    console::print(value.text);
    return Next::position;
  }
  const auto found = variables_.find(value.text);
  if (found == variables_.end() || !found->second) {
    print_not_exist(value.text);
    return Next::stop;
  }
  console::print(found->second->value);
  return Next::position;
}

// INPUT of a number reads nothing. Otherwise it reads a line first, then
// stores it, as text, in the value slot of the variable named by the
// value's text before its first comma, provided that the whole text names a
// variable; the type tag stays. When the whole text names none, the line is
// read and the message printed; when the first part names none, or an entry
// without a value slot, the line is lost.
void Executor::input(const Token& value) {
  if (value.kind == Kind::number) {
    silent(keyword_, "a number names no variable");
    return;
  }
  const std::string_view name = value.text;
  const std::string_view first_part = name.substr(0, name.find(','));
  std::string line = console::read_line();
  if (!variables_.contains(name)) {
    print_not_exist(name);
    return;
  }
  const auto target = variables_.find(first_part);
  if (target == variables_.end() || !target->second) {
    if (diagnostics_.wanted()) {  // the line stays consumed
      silent(keyword_, quoted(first_part, target == variables_.end() ? " names no variable; the line read is lost"
                                                                      : " has no value slot; the line read is lost"));
    }
    return;
  }
  target->second->value = std::move(line);
}

void Executor::remove(const Token& value) {
  if (value.kind == Kind::number) {
    silent(keyword_, "a number names no variable");
    return;
  }
  const auto found = variables_.find(value.text);
  if (found == variables_.end()) {
    print_not_exist(value.text);
    return;
  }
  variables_.erase(found);
}

}  // namespace

void parser(const TokenList& lexems, const Dictionary& /*dictionary*/, Variables& variables, Diagnostics& diagnostics) {
  Executor executor(lexems, variables, diagnostics);
  for (std::size_t i = 0; i < lexems.tokens.size(); ++i) {
    if (executor.position(i) == Next::stop) {
      return;
    }
  }
}

void parser(const TokenList& lexems, const Dictionary& dictionary, Variables& variables) {
  NullDiagnostics none;
  parser(lexems, dictionary, variables, none);
}

}  // namespace semicolon
