// Reading a script file whole as UTF-8 text with its line ends made line feeds.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "failure.hpp"

namespace source_text {

// The file could not be read; what() names the path and the reason.
class SourceError : public Failure {
 public:
  using Failure::Failure;
};

// Strict UTF-8 without a byte-order mark at its very start (one elsewhere is
// an ordinary character); CR LF and a lone CR become LF. Any size: only
// memory bounds it.
std::string read(const std::string& path);

// The same text in a buffer of its own, without the copy into a string.
class Text {
 public:
  Text() = default;
  Text(std::unique_ptr<char[]> bytes, std::size_t start, std::size_t size)
      : bytes_(std::move(bytes)), start_(start), size_(size) {}
  std::string_view view() const { return {bytes_.get() + start_, size_}; }
  static Text copy_of(std::string_view text);

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t start_ = 0;
  std::size_t size_ = 0;
};
Text read_text(const std::string& path);

// The same checks and line ends for bytes that were read by other means;
// `origin` stands for the path in the error.
std::string from_bytes(std::string bytes, const std::string& origin);

// A file's bytes got by other means than the disk, as from an editor that
// holds texts not yet saved; throws SourceError when it has no such file.
using Reader = std::function<std::string(const std::string& path)>;

// The text of `path` as read_text gives it, through `reader` when there is
// one.
Text read_text(const std::string& path, const Reader& reader);

}  // namespace source_text
