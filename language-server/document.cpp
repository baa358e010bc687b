#include "document.hpp"

#include <algorithm>

#include "text.hpp"

namespace lsp {

namespace {

// The bytes of the UTF-8 sequence that starts with `lead`; a stray
// continuation byte counts as one.
std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xF0) {
    return 4;
  }
  if (lead >= 0xE0) {
    return 3;
  }
  return lead >= 0xC0 ? 2 : 1;
}

}  // namespace

Language language_of(std::string_view uri) {
  if (uri.ends_with(".a")) {
    return Language::line;
  }
  return uri.ends_with(".semi") ? Language::semicolon : Language::other;
}

Document::Document(std::string text, Encoding encoding) : text_(std::move(text)), encoding_(encoding) {
  index_lines();
}

void Document::index_lines() {
  line_starts_ = text::line_starts(text_);
}

std::string_view Document::line(std::size_t index) const {
  if (index >= line_starts_.size()) {
    return {};
  }
  const std::size_t start = line_starts_[index];
  const std::size_t end = index + 1 < line_starts_.size() ? line_starts_[index + 1] - 1 : text_.size();
  return std::string_view(text_).substr(start, end - start);
}

std::size_t Document::offset_of(Place place) const {
  if (place.line >= line_starts_.size()) {
    return text_.size();
  }
  const std::string_view text = line(place.line);
  std::size_t byte = 0;
  std::size_t units = 0;
  while (byte < text.size() && units < place.character) {
    const std::size_t length = std::min(sequence_length(static_cast<unsigned char>(text[byte])), text.size() - byte);
    const std::size_t step = encoding_ == Encoding::utf8 ? length : (length == 4 ? 2 : 1);
    if (units + step > place.character) {
      break;  // inside a surrogate pair: its start
    }
    units += step;
    byte += length;
  }
  return line_starts_[place.line] + byte;
}

Place Document::place_of(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  const std::size_t index = static_cast<std::size_t>(after - line_starts_.begin()) - 1;
  std::size_t units = 0;
  for (std::size_t byte = line_starts_[index]; byte < offset;) {
    const std::size_t length = sequence_length(static_cast<unsigned char>(text_[byte]));
    units += encoding_ == Encoding::utf8 ? length : (length == 4 ? 2 : 1);
    byte += length;
  }
  return {index, units};
}

void Document::replace(const Span& span, std::string_view with) {
  const std::size_t start = offset_of(span.start);
  const std::size_t end = std::max(start, offset_of(span.end));
  text_.replace(start, end - start, with);
  index_lines();
}

void Document::replace_all(std::string text) {
  text_ = std::move(text);
  index_lines();
}

}  // namespace lsp
