// What the lexers report about a document and the files it includes,
// collected instead of printed: the one place where the server asks the
// dialects' own code about a text.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Lexer/evaluation_memo.hpp"
#include "document.hpp"
#include "findings.hpp"

namespace lsp {

// The text of an open document by its path, or nothing when it is not open.
using OpenText = std::function<std::optional<std::string>(const std::string& path)>;

enum class KeywordSet { full, core };

// Lexes `text`, the document at `path`; a relative include is taken against
// the document's folder, from the editor when open there, else from disk.
// The findings name their files by path; one whose place is not known
// stands at the document's first line. `values` keeps the line dialect's
// expressions from one check to the next.
check::Findings check(Language language, KeywordSet keywords, const std::string& path, std::string_view text,
                      const OpenText& open, line::EvaluationMemo& values);

// The folder of a path, with its final slash; empty for none.
std::string folder_of(const std::string& path);
// A path as an including document in `folder` names it.
std::string resolved(const std::string& folder, const std::string& name);

// An included file's text from disk. Only a regular file is read: a device
// or a pipe could keep the server waiting or fill its memory. Throws
// source_text::SourceError.
std::string read_included(const std::string& path);

}  // namespace lsp
