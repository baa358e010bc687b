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

  // `index` is the token's place in the list; `taken` tells that the token
  // before it was a command, which took this one as its value.
  Walk position(std::size_t index, const Token& token, const std::optional<Token>& following, bool taken);

 private:
  Walk act(Role role, const Value& value);
  Walk log(const Value& value);
  void input(const Value& value);
  void remove(const Value& value);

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

// The variable name a value stands for; a number names none.
std::optional<std::string_view> name_of(const Value& value) {
  if (const auto* string = std::get_if<StringValue>(&value)) {
    return string->text;
  }
  if (const auto* undefined = std::get_if<UndefinedValue>(&value)) {
    return undefined->text;
  }
  return std::nullopt;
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

Executor::Walk Executor::position(std::size_t index, const Token& token, const std::optional<Token>& following,
                                  bool taken) {
  index_ = index;
  const auto* command = std::get_if<CommandToken>(&token);
  if (command == nullptr) {
    if (!taken) {
      silent("value", "no keyword before it: a statement led by a space or a '#' comment is passed over");
    }
    return Walk::go_on;
  }
  keyword_ = command->func;
  const auto* value = following ? std::get_if<ValueToken>(&*following) : nullptr;
  if (value == nullptr) {
    if (acts(command->role)) {
      silent(keyword_, "no value follows");
    }
    return Walk::go_on;  // a command acts only on the value token right after it
  }
  try {
    return act(command->role, value->value);
  } catch (const Failure& failure) {
    silent(keyword_, failure.what());
    return Walk::go_on;  // a failing statement is skipped without a word
  }
}

Executor::Walk Executor::act(Role role, const Value& value) {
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
      break;  // the lexer's work, or none
  }
  return Walk::go_on;
}

Executor::Walk Executor::log(const Value& value) {
  if (const auto* string = std::get_if<StringValue>(&value)) {
    console::print(string->text);
    return Walk::go_on;
  }
  if (const auto* number = std::get_if<NumberValue>(&value)) {
    console::print(number->digits);
    return Walk::go_on;
  }
  const std::string_view name = std::get<UndefinedValue>(value).text;
  const Entry* found = variables_.find(name);
  if (found == nullptr || !*found) {
    print_not_exist(name);
    return Walk::stop;
  }
  console::print((*found)->value);
  return Walk::go_on;
}

// The line goes to the variable named by the text before the first comma,
// provided that the whole text names a variable.
void Executor::input(const Value& value) {
  const auto name = name_of(value);
  if (!name) {
    silent(keyword_, "a number names no variable");
    return;
  }
  const std::string_view first_part = name->substr(0, name->find(','));
  std::string line = console::read_line();
  if (!variables_.contains(*name)) {
    print_not_exist(*name);
    return;
  }
  Entry* target = variables_.find(first_part);
  if (target == nullptr || !*target) {
    if (reporting()) {  // the line stays consumed
      silent(keyword_, quoted(first_part, target == nullptr ? " names no variable; the line read is lost"
                                                            : " has no value slot; the line read is lost"));
    }
    return;
  }
  (*target)->value = std::move(line);
}

void Executor::remove(const Value& value) {
  const auto name = name_of(value);
  if (!name) {
    silent(keyword_, "a number names no variable");
    return;
  }
  if (!variables_.erase(*name)) {
    print_not_exist(*name);
  }
}

}  // namespace

void parser(const TokenList& lexems, const Dictionary& /*dictionary*/, Variables& variables, const Origins* origins) {
  if (lexems.empty()) {
    return;
  }
  Executor executor(variables, origins);
  auto reader = lexems.reader();
  std::optional<Token> current = reader.next();
  bool taken = false;
  for (std::size_t index = 0; current; ++index) {
    std::optional<Token> following = reader.next();
    if (executor.position(index, *current, following, taken) == Executor::Walk::stop) {
      return;
    }
    taken = std::holds_alternative<CommandToken>(*current);
    current = std::move(following);
  }
}

}  // namespace semicolon
