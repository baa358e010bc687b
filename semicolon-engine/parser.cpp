#include "import_func.hpp"

#include <utility>

#include "console.hpp"
#include "failure.hpp"

namespace semicolon {

namespace {

// Executes one position of the walk: a command token and the token after it.
class Executor {
 public:
  enum class Walk { go_on, stop };

  explicit Executor(Variables& variables) : variables_(variables) {}

  Walk position(const Token& token, const std::optional<Token>& following);

 private:
  Walk act(Role role, const Value& value);
  Walk log(const Value& value);
  void input(const Value& value);
  void remove(const Value& value);

  Variables& variables_;
};

void print_not_exist(std::string_view name) { console::print("Variable " + std::string(name) + " not exist!"); }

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

Executor::Walk Executor::position(const Token& token, const std::optional<Token>& following) {
  try {
    const auto* command = std::get_if<CommandToken>(&token);
    const auto* value = following ? std::get_if<ValueToken>(&*following) : nullptr;
    if (command == nullptr || value == nullptr) {
      return Walk::go_on;  // a command acts only on the value token right after it
    }
    return act(command->role, value->value);
  } catch (const Failure&) {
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
    return;  // the line stays consumed
  }
  (*target)->value = std::move(line);
}

void Executor::remove(const Value& value) {
  const auto name = name_of(value);
  if (!name) {
    return;
  }
  if (!variables_.erase(*name)) {
    print_not_exist(*name);
  }
}

}  // namespace

void parser(const TokenList& lexems, const Dictionary& /*dictionary*/, Variables& variables) {
  if (lexems.empty()) {
    return;
  }
  Executor executor(variables);
  auto reader = lexems.reader();
  std::optional<Token> current = reader.next();
  while (current) {
    std::optional<Token> following = reader.next();
    if (executor.position(*current, following) == Executor::Walk::stop) {
      return;
    }
    current = std::move(following);
  }
}

}  // namespace semicolon
