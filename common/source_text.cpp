#include "source_text.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "large_pages.hpp"
#include "text.hpp"

namespace source_text {

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& reason) {
  throw SourceError("cannot read '" + path + "': " + reason);
}

class File {
 public:
  explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~File() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Up to `count` bytes into `at`; 0 at the end of the file.
std::size_t read_some(int fd, char* at, std::size_t count, const std::string& path) {
  for (;;) {
    const ssize_t n = ::read(fd, at, count);
    if (n >= 0) {
      return static_cast<std::size_t>(n);
    }
    if (errno != EINTR) {
      fail(path, std::strerror(errno));
    }
  }
}

// A buffer that the read fills, never filled before: the kernel's zeroed
// pages are all a large source costs before its bytes arrive.
struct Bytes {
  std::unique_ptr<char[]> data;
  std::size_t capacity = 0;
  std::size_t size = 0;

  void reserve(std::size_t wanted) {
    // Left unfilled; the web build's library has no make_unique_for_overwrite.
    std::unique_ptr<char[]> larger(new char[wanted]);
    std::copy(data.get(), data.get() + size, larger.get());
    data = std::move(larger);
    capacity = wanted;
    advise_large_pages(data.get(), capacity);
  }
};

Bytes read_bytes(const std::string& path) {
  if (path.find('\0') != std::string::npos) {
    fail(path, std::strerror(ENOENT));  // the system would read only the part before it
  }
  File file(path);
  if (file.fd() < 0) {
    fail(path, std::strerror(errno));
  }
  struct stat info {};
  if (::fstat(file.fd(), &info) == 0 && S_ISDIR(info.st_mode)) {
    fail(path, std::strerror(EISDIR));
  }
  // The size is only a first guess, since a file may grow or shrink while
  // it is read.
  Bytes bytes;
  bytes.reserve(S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1
                                                          : std::size_t{1} << 16);
  for (;;) {
    if (bytes.size == bytes.capacity) {
      bytes.reserve(bytes.capacity * 2);  // without end: /dev/zero ends when memory does
    }
    const std::size_t n = read_some(file.fd(), bytes.data.get() + bytes.size, bytes.capacity - bytes.size, path);
    if (n == 0) {
      return bytes;
    }
    bytes.size += n;
  }
}

// In place: CR LF and a lone CR become one LF; the new size.
std::size_t normalise_line_ends(char* data, std::size_t size) {
  const char* first = static_cast<const char*>(std::memchr(data, '\r', size));
  if (first == nullptr) {
    return size;
  }
  std::size_t out = static_cast<std::size_t>(first - data);
  for (std::size_t i = out; i < size; ++i) {
    if (data[i] != '\r') {
      data[out++] = data[i];
      continue;
    }
    data[out++] = '\n';
    if (i + 1 < size && data[i + 1] == '\n') {
      ++i;
    }
  }
  return out;
}

// Checks the bytes and makes them the text, in place: where the text
// begins (past a byte-order mark) and how long it is.
std::pair<std::size_t, std::size_t> make_text(char* data, std::size_t size, const std::string& origin) {
  if (!text::is_valid_utf8(std::string_view(data, size))) {
    fail(origin, "the file is not valid UTF-8 text");
  }
  // Editors on some systems begin a file with a byte-order mark; it is no
  // part of the script. Anywhere else U+FEFF stays an ordinary character.
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  const std::size_t start = std::string_view(data, size).starts_with(byte_order_mark) ? byte_order_mark.size() : 0;
  return {start, normalise_line_ends(data + start, size - start)};
}

}  // namespace

Text read_text(const std::string& path) {
  Bytes bytes = read_bytes(path);
  const auto [start, size] = make_text(bytes.data.get(), bytes.size, path);
  return Text(std::move(bytes.data), start, size);
}

Text read_text(const std::string& path, const Reader& reader) {
  return reader ? Text::copy_of(from_bytes(reader(path), path)) : read_text(path);
}

Text Text::copy_of(std::string_view text) {
  std::unique_ptr<char[]> bytes(new char[text.size()]);  // the web build's library has no make_unique_for_overwrite
  std::copy(text.begin(), text.end(), bytes.get());
  return Text(std::move(bytes), 0, text.size());
}

std::string read(const std::string& path) { return std::string(read_text(path).view()); }

std::string from_bytes(std::string bytes, const std::string& origin) {
  const auto [start, size] = make_text(bytes.data(), bytes.size(), origin);
  bytes.resize(start + size);
  bytes.erase(0, start);
  return bytes;
}

}  // namespace source_text
