#include "vocabulary.hpp"

#include <array>

#include "Lexer/libs/canvas.hpp"
#include "semicolon-interpreter-core/dictionary.hpp"
#include "semicolon-interpreter/dictionary.hpp"

namespace lsp {

namespace {

constexpr std::array line_words{
    WordHelp{"_include", "_include(path): lexes the file first; its statements run before this file's"},
    WordHelp{"log", "log(value): prints a text, a variable's value or an arithmetic result"},
    WordHelp{"input", "input(name): reads a line of standard input into the variable"},
    WordHelp{"delete", "delete(name): removes the variable"},
    WordHelp{"func", "func name: records the lines up to } as the function name"},
    WordHelp{"}", "}: ends the function being recorded"},
    WordHelp{"end", "end: the program ends here; later lines are never read"},
    WordHelp{"use", "use(canvas): admits the canvas commands from this line on"},
    WordHelp{"_str", "_str name equ word: declares a text variable"},
    WordHelp{"_int", "_int name equ expression: declares a variable, evaluating an expression"},
    WordHelp{"_float", "_float name equ expression: declares a variable, evaluating an expression"},
};

// By the order of the canvas library's own command table.
constexpr std::array<std::string_view, 3> canvas_help{
    "canvas.init-canvas(width, height, title): sizes and titles the window",
    "canvas.loop-window(): shows the window until it is closed",
    "canvas.create-line(x1, y1, x2, y2): draws a line on the window",
};
static_assert(canvas_help.size() == line::libs::canvas::c_commands.size());

constexpr std::array semicolon_words{
    WordHelp{"LOG", "LOG value;: prints a text or a number, or the variable the word names"},
    WordHelp{"END", "END;: lexing stops here"},
    WordHelp{"CLOSE", "CLOSE;: lexing stops here"},
    WordHelp{"FUNC", "FUNC;: does nothing"},
    WordHelp{"INPUT", "INPUT name;: reads a line of standard input into the variable"},
    WordHelp{"DELETE", "DELETE name;: removes the variable"},
    WordHelp{"_str", "_str name equ value;: declares a variable tagged str"},
    WordHelp{"_int", "_int name equ value;: declares a variable tagged int"},
    WordHelp{"_float", "_float name equ value;: declares a variable tagged float"},
    WordHelp{"_num", "_num name equ value;: declares a variable tagged num"},
};

}  // namespace

std::vector<WordHelp> vocabulary(Language language, KeywordSet keywords) {
  std::vector<WordHelp> words;
  if (language == Language::line) {
    words.assign(line_words.begin(), line_words.end());
    for (std::size_t i = 0; i < canvas_help.size(); ++i) {
      words.push_back(WordHelp{line::libs::canvas::c_commands[i], canvas_help[i]});
    }
  } else if (language == Language::semicolon) {
    // The keyword table in use says which words there are.
    const semicolon::Dictionary& table =
        keywords == KeywordSet::core ? core_keyword_set::dictionary : full_keyword_set::dictionary;
    for (const semicolon::Keyword& keyword : table.func) {
      for (const WordHelp& help : semicolon_words) {
        if (help.word == keyword.word) {
          words.push_back(help);
        }
      }
    }
  }
  return words;
}

}  // namespace lsp
