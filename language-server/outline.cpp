#include "outline.hpp"

#include "Lexer/lexer.hpp"
#include "text.hpp"

namespace lsp {

namespace {

bool is_declaration(Language language, std::string_view word) {
  if (word == "_str" || word == "_int" || word == "_float") {
    return true;
  }
  return language == Language::semicolon && word == "_num";
}

// A statement's words as the lexers cut them: "(" is a space and ")" goes
// (line dialect only), then the text is split at single spaces.
std::vector<std::string> words_of(Language language, std::string_view statement) {
  std::string cut = language == Language::line ? text::remove_chars(text::replace_all(statement, "(", " "), ")")
                                               : std::string(statement);
  std::vector<std::string> words;
  for (const std::string_view word : text::split_spaces(cut)) {
    words.emplace_back(word);
  }
  if (!words.empty()) {
    words.front() = std::string(text::left_trim(words.front()));
  }
  return words;
}

std::size_t name_offset(std::string_view text, std::size_t start, std::size_t end, std::string_view name) {
  const std::string_view statement = text.substr(start, end - start);
  const std::size_t command_end = text::left_trim(statement).data() - statement.data();
  const std::size_t at = statement.find(name, statement.find_first_of(" (", command_end));
  return start + (at == std::string_view::npos ? 0 : at);
}

class Outliner {
 public:
  Outliner(Language language, std::string_view text) : language_(language), text_(text) {}

  std::vector<Symbol> run() {
    const char separator = language_ == Language::line ? '\n' : ';';
    for (std::size_t start = 0; start <= text_.size();) {
      std::size_t end = text_.find(separator, start);
      end = end == std::string_view::npos ? text_.size() : end;
      statement(start, end);
      start = end + 1;
    }
    close_function(text_.size());
    return std::move(symbols_);
  }

 private:
  void statement(std::size_t start, std::size_t end) {
    const std::string_view text = text_.substr(start, end - start);
    if (text.empty() || (language_ == Language::line && text.front() == '#')) {
      return;
    }
    const std::vector<std::string> words = words_of(language_, text);
    const std::string& command = words.front();
    if (is_declaration(language_, command) && words.size() >= 2 && !words[1].empty()) {
      Symbol symbol{Symbol::Kind::variable, words[1], name_offset(text_, start, end, words[1]), end, command, {}};
      if (words.size() >= 4 && words[2] == "equ") {
        symbol.value = words[3];
      }
      symbols_.push_back(std::move(symbol));
    } else if (language_ == Language::line && command == "func" && words.size() >= 2 && !words[1].empty()) {
      close_function(start);
      function_ = symbols_.size();
      symbols_.push_back(Symbol{Symbol::Kind::function, words[1], name_offset(text_, start, end, words[1]), end, {}, {}});
    } else if (language_ == Language::line && command == "}" && function_ != none) {
      symbols_[function_].end_offset = end;
      function_ = none;
    } else if (language_ == Language::line && command == "_include") {
      // The path as inclusion reads it; the whole line leads to the file.
      line::TextStore store;
      const std::string path = text::remove_chars(line::value_text_by_rule(text, command, store), "\"");
      symbols_.push_back(Symbol{Symbol::Kind::include, path, start, end, {}, {}});
    }
  }

  // A function that no "}" line closes runs up to the next one.
  void close_function(std::size_t at) {
    if (function_ != none) {
      symbols_[function_].end_offset = at == 0 ? 0 : at - 1;
      function_ = none;
    }
  }

  static constexpr std::size_t none = static_cast<std::size_t>(-1);
  Language language_;
  std::string_view text_;
  std::vector<Symbol> symbols_;
  std::size_t function_ = none;
};

bool word_char(std::string_view text, std::size_t at) {
  std::size_t length = 0;
  return !text::is_non_word_char(text::decode_at(text, at, length));
}

// The start of the character that ends just before `at`.
std::size_t previous_char(std::string_view text, std::size_t at) {
  do {
    --at;
  } while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
  return at;
}

}  // namespace

std::vector<Symbol> outline(Language language, std::string_view text) { return Outliner(language, text).run(); }

std::vector<std::size_t> occurrences(std::string_view text, std::string_view name) {
  std::vector<std::size_t> found;
  if (name.empty()) {
    return found;
  }
  for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + name.size())) {
    const bool starts = at == 0 || !word_char(text, previous_char(text, at));
    const bool ends = at + name.size() >= text.size() || !word_char(text, at + name.size());
    if (starts && ends) {
      found.push_back(at);
    }
  }
  return found;
}

std::string_view word_at(std::string_view text, std::size_t offset) {
  const auto inside = [&](std::size_t at) {
    return word_char(text, at) || text[at] == '.' || text[at] == '-';
  };
  std::size_t start = offset;
  while (start > 0 && inside(previous_char(text, start))) {
    start = previous_char(text, start);
  }
  std::size_t end = offset;
  while (end < text.size() && inside(end)) {
    std::size_t length = 0;
    text::decode_at(text, end, length);
    end += length;
  }
  return text.substr(start, end - start);
}

}  // namespace lsp
