#include <utility>

#include "console.hpp"
#include "failure.hpp"
#include "import_func.hpp"
#include "warnings.hpp"

namespace semicolon {

namespace {

// Executes one position of the walk: a command token and the token after it.
class Executor {
 public:
  enum class Walk { go_on, stop };

  Executor(Variables& variables, const Origins* origins) : variables_(variables), origins_(origins) {}

  // `index` is the token's place in the list; `following` is null after the
  // last token; `taken` tells that the token before it was a command, which
  // took this one as its value.
  Walk position(std::size_t index, const Lexeme& token, const Lexeme* following, bool taken);

 private:
  Walk act(Role role, const Lexeme& value);
  Walk log(const Lexeme& value);
  void input(const Lexeme& value);
  void remove(const Lexeme& value);

  // With -W, reports a failure that the walk keeps silent; the reasons that
  // name a variable are built only then.
  bool reporting() const { return origins_ != nullptr; }
  void silent(std::string_view what, std::string_view why) const;

  Variables& variables_;
  const Origins* origins_;
  std::size_t index_ = 0;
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

void Executor::silent(std::string_view what, std::string_view why) const {
  if (reporting()) {
    const std::size_t line = index_ < origins_->lines.size() ? origins_->lines[index_] : 0;
    warnings::report(origins_->where(line, what), why);
  }
}

Executor::Walk Executor::position(std::size_t index, const Lexeme& token, const Lexeme* following, bool taken) {
  index_ = index;
  if (token.kind != Kind::command) {
    if (!taken) {
      silent("value", "no keyword before it: a statement led by a space or a '#' comment is passed over");
    }
    return Walk::go_on;
  }
  const Role role = token.keyword->role;
  if (following == nullptr || following->kind == Kind::command) {
    if (acts(role)) {
      keyword_ = token.keyword->word;
      silent(keyword_, "no value follows");
    }
    return Walk::go_on;  // a command acts only on the value token right after it
  }
  if (!acts(role)) {
    return Walk::go_on;  // the lexer's work, or none
  }
  keyword_ = token.keyword->word;
  try {
    return act(role, *following);
  } catch (const Failure& failure) {
    silent(keyword_, failure.what());
    return Walk::go_on;  // a failing statement is skipped without a word
  }
}

Executor::Walk Executor::act(Role role, const Lexeme& value) {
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
  return Walk::go_on;
}

Executor::Walk Executor::log(const Lexeme& value) {
  if (value.kind != Kind::undefined) {
    console::print(value.text);  // a string, or a number's digits
    return Walk::go_on;
  }
  // Lexing found the entry of most names; the walk adds no names, so the
  // others are looked up now.
  const auto found = value.entry != Variables::none ? variables_.at(value.entry) : variables_.find(value.text);
  if (!found || !*found) {
    print_not_exist(value.text);
    return Walk::stop;
  }
  console::print((*found)->value);
  return Walk::go_on;
}

// The line goes to the variable named by the text before the first comma,
// provided that the whole text names a variable.
void Executor::input(const Lexeme& value) {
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
  const Variables::Index target = variables_.index_of(first_part);
  const auto entry = target == Variables::none ? std::nullopt : variables_.at(target);
  if (!entry || !*entry) {
    if (reporting()) {  // the line stays consumed
      silent(keyword_, quoted(first_part, !entry ? " names no variable; the line read is lost"
                                                 : " has no value slot; the line read is lost"));
    }
    return;
  }
  variables_.set_value(target, std::move(line));
}

void Executor::remove(const Lexeme& value) {
  if (value.kind == Kind::number) {
    silent(keyword_, "a number names no variable");
    return;
  }
  if (!variables_.erase(value.text)) {
    print_not_exist(value.text);
  }
}

}  // namespace

void parser(const TokenList& lexems, const Dictionary& /*dictionary*/, Variables& variables, const Origins* origins) {
  if (lexems.empty()) {
    return;
  }
  Executor executor(variables, origins);
  auto reader = lexems.reader();
  Lexeme tokens[2];
  Lexeme* current = &tokens[0];
  Lexeme* following = &tokens[1];
  bool more = reader.next(*current);
  bool taken = false;
  for (std::size_t index = 0; more; ++index) {
    const bool has_following = reader.next(*following);
    if (executor.position(index, *current, has_following ? following : nullptr, taken) == Executor::Walk::stop) {
      return;
    }
    taken = current->kind == Kind::command;
    std::swap(current, following);
    more = has_following;
  }
}

}  // namespace semicolon
