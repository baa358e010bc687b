#include "console.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include "text.hpp"

namespace console {

namespace {

constexpr std::size_t buffer_limit = 1 << 16;

struct Output {
  // A closed pipe must show as a failed write that the program reports,
  // not as a signal that ends it silently.
  Output() { std::signal(SIGPIPE, SIG_IGN); }

  std::string buffer;
  int error = 0;  // errno of the first failed write; later output is dropped
};

Output& output() {
  static Output state;
  return state;
}

void write_all(std::string_view data) {
  Output& out = output();
  while (!data.empty() && out.error == 0) {
    const ssize_t n = ::write(STDOUT_FILENO, data.data(), data.size());
    if (n < 0) {
      if (errno != EINTR) {
        out.error = errno;
      }
      continue;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

struct Input {
  std::string buffer;
  std::size_t pos = 0;
  bool at_end = false;
};

Input& input() {
  static Input state;
  return state;
}

// Reads more bytes; false at the end of input or on a read error.
bool fill(Input& in) {
  if (in.at_end) {
    return false;
  }
  if (in.pos > 0) {
    in.buffer.erase(0, in.pos);
    in.pos = 0;
  }
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n > 0) {
      in.buffer.append(chunk, static_cast<std::size_t>(n));
      return true;
    }
    if (n < 0 && errno == EINTR) {
      continue;
    }
    in.at_end = true;
    return false;
  }
}

}  // namespace

void print(std::string_view line) {
  Output& out = output();
  if (out.error != 0) {
    return;
  }
  if (line.size() >= buffer_limit) {
    // Written straight through: copying a huge line into the buffer would
    // hold it twice.
    flush();
    write_all(line);
    out.buffer.push_back('\n');
    return;
  }
  out.buffer.append(line);
  out.buffer.push_back('\n');
  if (out.buffer.size() >= buffer_limit) {
    flush();
  }
}

void flush() {
  Output& out = output();
  write_all(out.buffer);
  out.buffer.clear();
}

std::string read_line() {
  flush();
  Input& in = input();
  std::size_t searched = 0;  // bytes after pos already known to hold no line feed
  std::size_t newline = std::string::npos;
  while ((newline = in.buffer.find('\n', in.pos + searched)) == std::string::npos) {
    searched = in.buffer.size() - in.pos;
    if (!fill(in)) {  // fill moves the unread bytes to the front
      break;
    }
  }
  std::string line;
  if (newline == std::string::npos) {
    if (in.pos >= in.buffer.size()) {
      throw InputError("end of input");
    }
    line = in.buffer.substr(in.pos);
    in.pos = in.buffer.size();
  } else {
    line = in.buffer.substr(in.pos, newline - in.pos);
    in.pos = newline + 1;
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
  }
  if (!text::is_valid_utf8(line)) {
    throw InputError("input line is not valid UTF-8");
  }
  return line;
}

bool finish(std::string_view program) {
  flush();
  const int error = output().error;
  if (error == 0) {
    return true;
  }
  std::cerr << program << ": cannot write standard output: " << std::strerror(error) << '\n';
  return false;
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
