#include "check.hpp"

#include <sys/stat.h>

#include "Lexer/lexer.hpp"
#include "diagnostics.hpp"
#include "import_func.hpp"
#include "semicolon-interpreter-core/dictionary.hpp"
#include "semicolon-interpreter/dictionary.hpp"
#include "source_text.hpp"

namespace lsp {

namespace {

class Collecting final : public Diagnostics {
 public:
  explicit Collecting(std::vector<Finding>& into) : into_(into) {}
  void report(const Position& where, std::string_view subject, std::string_view reason) override {
    into_.push_back(Finding{std::string(where.file), where.line, std::string(subject) + ": " + std::string(reason)});
  }
  void printed(const Position& where, std::string_view message) override {
    into_.push_back(Finding{std::string(where.file), where.line, std::string(message)});
  }

 private:
  std::vector<Finding>& into_;
};

std::vector<Finding> check_line(const std::string& path, std::string_view text, const OpenText& open) {
  std::vector<Finding> findings;
  Collecting sink(findings);
  line::RunContext context(sink);
  const std::string folder = folder_of(path);
  context.texts.read_through([&](const std::string& name) {
    if (name == path) {
      return std::string(text);
    }
    const std::string full = resolved(folder, name);
    if (auto held = open(full)) {
      return source_text::from_bytes(std::move(*held), full);
    }
    return read_included(full);
  });
  line::Lexer lexer(context);
  try {
    lexer.lex(lexer.open_file(path));
  } catch (const line::ReportedLexError&) {
  } catch (const Failure& failure) {
    findings.push_back(Finding{path, 0, failure.what()});
  }
  // Reports name an include as its line wrote it: its path from the folder.
  for (Finding& finding : findings) {
    if (!finding.path.empty()) {
      finding.path = resolved(folder, finding.path);
    }
  }
  return findings;
}

std::vector<Finding> check_semicolon(KeywordSet keywords, const std::string& path, std::string_view text) {
  std::vector<Finding> findings;
  Collecting sink(findings);
  const semicolon::Dialect& dialect =
      keywords == KeywordSet::core ? core_keyword_set::dialect : full_keyword_set::dialect;
  try {
    semicolon::lex_text(dialect, text, sink, path);
  } catch (const Failure& failure) {
    findings.push_back(Finding{path, 0, failure.what()});
  }
  return findings;
}

}  // namespace

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string read_included(const std::string& path) {
  struct stat info {};
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    throw source_text::SourceError(path + ": no regular file");
  }
  return source_text::read(path);
}

std::string resolved(const std::string& folder, const std::string& name) {
  return !name.empty() && name.front() == '/' ? name : folder + name;
}

std::vector<Finding> check(Language language, KeywordSet keywords, const std::string& path, std::string_view text,
                           const OpenText& open) {
  // The interpreters read a file's line ends as line feeds, and refuse
  // one that is no UTF-8 (which a protocol message never holds).
  std::string read;
  if (text.find('\r') != std::string_view::npos) {
    try {
      read = source_text::from_bytes(std::string(text), path);
    } catch (const source_text::SourceError& error) {
      return {Finding{path, 0, error.what()}};
    }
    text = read;
  }
  switch (language) {
    case Language::line:
      return check_line(path, text, open);
    case Language::semicolon:
      return check_semicolon(keywords, path, text);
    case Language::other:
      break;
  }
  return {};
}

}  // namespace lsp
