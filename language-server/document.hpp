// An open document's text and the protocol's positions in it: lines from 0,
// characters in UTF-16 code units, or in bytes when the client and the
// server agreed on UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lsp {

enum class Encoding { utf16, utf8 };

struct Place {
  std::size_t line = 0;
  std::size_t character = 0;
};

struct Span {
  Place start;
  Place end;
};

// Which language a document is written in, by its name's ending.
enum class Language { line, semicolon, other };
Language language_of(std::string_view uri);

class Document {
 public:
  Document(std::string text, Encoding encoding);

  std::string_view text() const { return text_; }
  std::size_t line_count() const { return line_starts_.size(); }
  std::string_view line(std::size_t index) const;

  // The byte offset of a place; a place past a line's end is its end, one
  // past the last line the text's end, as the protocol asks.
  std::size_t offset_of(Place place) const;
  Place place_of(std::size_t offset) const;

  // Replaces a span, or the whole text when there is none.
  void replace(const Span& span, std::string_view with);
  void replace_all(std::string text);

 private:
  void index_lines();

  std::string text_;
  Encoding encoding_;
  std::vector<std::size_t> line_starts_;
};

}  // namespace lsp
