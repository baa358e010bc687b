#include "console.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "stdout_buffer.hpp"
#include "text.hpp"
#ifdef __EMSCRIPTEN__
#include "web_console.hpp"
#endif

namespace console {

namespace {

#ifdef __EMSCRIPTEN__
// In the web page standard input is the page's input box.
std::size_t read_standard_input(char* data, std::size_t size) { return web_console::read_input(data, size); }
#else
std::size_t read_standard_input(char* data, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, data, size);
    if (n >= 0) {
      return static_cast<std::size_t>(n);
    }
    if (errno != EINTR) {
      return 0;  // a read error ends the input
    }
  }
}
#endif

thread_local int muted = 0;  // Muted objects alive on this thread

LineReader& standard_input() {
  static LineReader reader(read_standard_input);
  return reader;
}

}  // namespace

Muted::Muted() { ++muted; }
Muted::~Muted() { --muted; }

void print(std::string_view line) {
  if (stdout_buffer::error() != 0 || muted != 0) {
    return;
  }
  if (line.size() >= stdout_buffer::block) {
    // Written straight through: copying a huge line into the buffer would
    // hold it twice.
    stdout_buffer::write_out(line);
  } else {
    stdout_buffer::append(line);
  }
  stdout_buffer::end_line();
}

void print_without(std::string_view line, char dropped) {
  if (line.size() >= stdout_buffer::block) {
    print(text::remove_chars(line, std::string_view(&dropped, 1)));
    return;
  }
  if (stdout_buffer::error() != 0 || muted != 0) {
    return;
  }
  // The usual text is quoted: its two ends go without a search.
  std::string_view rest = line;
  if (!rest.empty() && rest.front() == dropped) {
    rest.remove_prefix(1);
  }
  if (!rest.empty() && rest.back() == dropped) {
    rest.remove_suffix(1);
  }
  for (;;) {
    const std::size_t at = rest.find(dropped);
    stdout_buffer::append(rest.substr(0, at));
    if (at == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(at + 1);
  }
  stdout_buffer::end_line();
}

void flush() { stdout_buffer::write_out(); }

std::string read_line() {
  flush();
  std::optional<std::string> line = standard_input().next();
  if (!line) {
    throw InputError("end of standard input");
  }
  if (!text::is_valid_utf8(*line)) {
    throw InputError("input line is not valid UTF-8");
  }
  return std::move(*line);
}

// Reads more bytes after the unread ones; false at the end of input.
bool LineReader::fill() {
  if (at_end_) {
    return false;
  }
  if (pos_ > 0) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  char chunk[1 << 16];
  const std::size_t n = source_(chunk, sizeof chunk);
  if (n == 0) {
    at_end_ = true;
    return false;
  }
  buffer_.append(chunk, n);
  return true;
}

// A line feed right after the carriage return that ended the last line
// belongs to that line end. It can only be looked at now, when a line is
// wanted anyway: waiting for it then would have held back a finished line.
void LineReader::skip_line_feed_of_last_end() {
  if (!after_carriage_return_) {
    return;
  }
  if (pos_ < buffer_.size() || fill()) {
    after_carriage_return_ = false;
    if (buffer_[pos_] == '\n') {
      ++pos_;
    }
  }
}

std::optional<std::string> LineReader::next() {
  skip_line_feed_of_last_end();
  std::size_t searched = 0;  // bytes after pos_ already known to hold no line end
  std::size_t end = std::string::npos;
  while ((end = buffer_.find_first_of("\r\n", pos_ + searched)) == std::string::npos) {
    searched = buffer_.size() - pos_;
    if (!fill()) {  // fill moves the unread bytes to the front
      break;
    }
  }
  if (end == std::string::npos) {
    if (pos_ >= buffer_.size()) {
      return std::nullopt;
    }
    std::string last = buffer_.substr(pos_);
    pos_ = buffer_.size();
    return last;
  }
  std::string line = buffer_.substr(pos_, end - pos_);
  pos_ = end + 1;
  if (buffer_[end] == '\r') {
    if (pos_ == buffer_.size()) {
      after_carriage_return_ = true;
    } else if (buffer_[pos_] == '\n') {
      ++pos_;
    }
  }
  return line;
}

bool finish(std::string_view program) {
  flush();
  const int error = stdout_buffer::error();
  if (error == 0) {
    return true;
  }
  write_error({program, ": cannot write standard output: ", std::strerror(error), "\n"});
  return false;
}

void write_error(std::initializer_list<std::string_view> texts) {
  for (std::string_view text : texts) {
    while (!text.empty()) {
      const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
      if (n > 0) {
        text.remove_prefix(static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        return;  // nowhere left to report to
      }
    }
  }
}

void reserve_standard_descriptors() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    // The lower ones are open by now, so open() returns this one.
    const int null = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY));
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

}  // namespace console
