#include "check.hpp"

#include <sys/stat.h>

#include "Checker/check.hpp"
#include "semicolon-engine/check.hpp"
#include "failure.hpp"
#include "semicolon-interpreter-core/dictionary.hpp"
#include "semicolon-interpreter/dictionary.hpp"
#include "source_text.hpp"

namespace lsp {

namespace {

// The checkers' findings as the server shows them: an include's path taken
// from the document's folder as its line wrote it; the document's own as it is.
check::Findings shown(check::Findings found, const std::string& path) {
  const std::string folder = folder_of(path);
  for (std::string& file : found.files) {
    if (file != path) {
      file = resolved(folder, file);
    }
  }
  return found;
}

// A check that failed as a whole, at the first line of the document.
check::Findings failed(const std::string& path, std::string why) {
  return {{path}, {check::Finding{0, 1, 1, std::move(why)}}};
}

check::Findings check_line(const std::string& path, std::string_view text, const OpenText& open,
                           line::EvaluationMemo& values) {
  const std::string folder = folder_of(path);
  const source_text::Reader reader = [&](const std::string& name) {
    if (name == path) {
      return std::string(text);
    }
    const std::string full = resolved(folder, name);
    if (auto held = open(full)) {
      return std::move(*held);
    }
    return read_included(full);
  };
  try {
    return shown(line::check(path, reader, &values), path);
  } catch (const Failure& failure) {
    return failed(path, failure.what());
  }
}

check::Findings check_semicolon(KeywordSet keywords, const std::string& path, std::string_view text) {
  const semicolon::Dialect& dialect =
      keywords == KeywordSet::core ? core_keyword_set::dialect : full_keyword_set::dialect;
  const source_text::Reader reader = [&](const std::string&) { return std::string(text); };
  try {
    return shown(semicolon::check(dialect, path, reader), path);
  } catch (const Failure& failure) {
    return failed(path, failure.what());
  }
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

check::Findings check(Language language, KeywordSet keywords, const std::string& path, std::string_view text,
                      const OpenText& open, line::EvaluationMemo& values) {
  // The checkers read the text as the interpreters read a file: line ends
  // become line feeds, and text that is no UTF-8 fails the check.
  switch (language) {
    case Language::line:
      return check_line(path, text, open, values);
    case Language::semicolon:
      return check_semicolon(keywords, path, text);
    case Language::other:
      break;
  }
  return {};
}

}  // namespace lsp
