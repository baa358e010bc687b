#include "source_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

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

std::string read_bytes(const std::string& path) {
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
  // Read straight into the string; the size is only a first guess, since a
  // file may grow or shrink while it is read.
  std::string bytes;
  std::size_t used = 0;
  const std::size_t guess = S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1
                                                                      : std::size_t{1} << 16;
  bytes.resize(guess);
  for (;;) {
    if (used == bytes.size()) {
      bytes.resize(bytes.size() * 2);  // without end: /dev/zero ends when memory does
    }
    const std::size_t n = read_some(file.fd(), bytes.data() + used, bytes.size() - used, path);
    if (n == 0) {
      bytes.resize(used);
      return bytes;
    }
    used += n;
  }
}

// In place: CR LF and a lone CR become one LF.
std::string normalise_line_ends(std::string bytes) {
  std::size_t out = bytes.find('\r');
  if (out == std::string::npos) {
    return bytes;
  }
  for (std::size_t i = out; i < bytes.size(); ++i) {
    if (bytes[i] != '\r') {
      bytes[out++] = bytes[i];
      continue;
    }
    bytes[out++] = '\n';
    if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      ++i;
    }
  }
  bytes.resize(out);
  return bytes;
}

}  // namespace

std::string read(const std::string& path) { return from_bytes(read_bytes(path), path); }

std::string from_bytes(std::string bytes, const std::string& origin) {
  if (!text::is_valid_utf8(bytes)) {
    fail(origin, "the file is not valid UTF-8 text");
  }
  // Editors on some systems begin a file with a byte-order mark; it is no
  // part of the script. Anywhere else U+FEFF stays an ordinary character.
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  if (std::string_view(bytes).starts_with(byte_order_mark)) {
    bytes.erase(0, byte_order_mark.size());
  }
  return normalise_line_ends(std::move(bytes));
}

}  // namespace source_text
