#include "stdout_buffer.hpp"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#ifdef __EMSCRIPTEN__
#include "web_console.hpp"
#else
#include <pthread.h>
#include <sys/time.h>
#include <time.h>

#include <chrono>
#include <system_error>
#endif

namespace stdout_buffer {

namespace {

struct Buffer {
  // Written out once `block` bytes wait; a line shorter than that always
  // fits behind them.
  std::array<char, 2 * block> bytes{};
  std::atomic<std::size_t> ended{0};  // bytes [0, ended) are whole lines, all that may be written
  std::size_t written = 0;            // bytes [0, written) are out; changed only in a turn
  std::atomic<int> error{0};
  // The printing thread's alone:
  std::size_t filled = 0;
  std::size_t due = 0;  // `filled` at which a line's end writes out (0: at every line)
  bool set_up = false;
  bool line_by_line = false;  // on a terminal
  bool delivering = false;    // the helper thread and the signal handlers are set up
  std::mutex threads;         // the threads queue here for a turn
  std::atomic_flag writing;   // held for a turn; the signal handler, which cannot lock, waits for it alone
};

// Made before the program starts and never taken apart, so that the helper
// thread and the handlers may use it up to the program's last instant.
constinit Buffer buffer;

#ifdef __EMSCRIPTEN__
// In the web page the standard streams are the page's panes.
void write_all(std::string_view data) { web_console::write_output(data); }

// No signals there: nothing to hold off (a type with a constructor of its
// own, which no compiler takes for an unused variable).
struct SignalsHeld {
  SignalsHeld() {}
};
#else
// Writes it all; 0, or the errno of the write that failed. Safe in a
// signal handler.
int write_fully(std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, data.data(), data.size());
    if (n >= 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

// The reader of the pipe has gone (`| head`): end quietly, with the status
// of a program that SIGPIPE ended, as the usual console tools do.
[[noreturn]] void end_as_by_sigpipe() {
  std::signal(SIGPIPE, SIG_DFL);
  std::raise(SIGPIPE);
  std::_Exit(128 + SIGPIPE);  // only if the signal is blocked
}

void write_all(std::string_view data) {
  Buffer& b = buffer;
  if (data.empty() || b.error.load(std::memory_order_relaxed) != 0) {
    return;
  }
  const int error = write_fully(data);
  if (error == EPIPE) {
    end_as_by_sigpipe();
  }
  b.error.store(error, std::memory_order_relaxed);
}

constexpr std::array ending_signals{SIGINT, SIGTERM, SIGHUP};
constexpr int tick_signal = SIGALRM;
constexpr auto longest_wait = std::chrono::milliseconds(100);
constexpr int handler_patience_ms = 1000;  // for a write that a stalled reader holds up

// While a thread has the turn, a handler must not run on it: it would
// write the same lines again, not knowing how far the interrupted write had
// got. It runs on another thread, or on this one when the turn is over.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : ending_signals) {
      sigaddset(&set, signal);
    }
    sigaddset(&set, tick_signal);
    pthread_sigmask(SIG_BLOCK, &set, &before_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

bool take_turn_in_handler(std::atomic_flag& writing) {
  const timespec pause{0, 1000 * 1000};
  for (int waited = 0; writing.test_and_set(std::memory_order_acquire); ++waited) {
    if (waited == handler_patience_ms) {
      return false;
    }
    nanosleep(&pause, nullptr);
  }
  return true;
}

// Writes out the lines that have ended and then ends the program by the
// signal: SA_RESETHAND has made its action the default again, and
// SA_NODEFER leaves it unblocked, so that a second one ends it at once.
void on_ending_signal(int signal) {
  Buffer& b = buffer;
  if (take_turn_in_handler(b.writing)) {
    const std::size_t ended = b.ended.load(std::memory_order_acquire);
    write_fully({b.bytes.data() + b.written, ended - b.written});
  }
  std::raise(signal);
  _exit(128 + signal);
}

// A signal that is ignored stays ignored, and one that the program or a
// library handles keeps its handler.
void handle_ending_signals() {
  struct sigaction action {};
  action.sa_handler = on_ending_signal;
  action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : ending_signals) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
      sigaction(signal, &action, nullptr);
    }
  }
}
#endif

// Who holds it writes out the buffer.
class Turn {
 public:
  explicit Turn(std::atomic_flag& writing) : writing_(writing) {
    while (writing_.test_and_set(std::memory_order_acquire)) {
      std::this_thread::yield();  // only the handler keeps it long, and it ends the program
    }
  }
  ~Turn() { writing_.clear(std::memory_order_release); }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;

 private:
  std::atomic_flag& writing_;
};

// Writes out the lines ended since the last write, then `through`; with
// `restart` (the printing thread's alone) the buffer is empty again.
void write_ended(Buffer& b, bool restart, std::string_view through = {}) {
  const std::lock_guard lock(b.threads);
  const SignalsHeld held;
  const Turn turn(b.writing);
  const std::size_t ended = b.ended.load(std::memory_order_acquire);
  write_all({b.bytes.data() + b.written, ended - b.written});
  write_all(through);
  b.written = ended;
  if (restart) {
    b.written = 0;
    b.filled = 0;
    b.ended.store(0, std::memory_order_relaxed);
  }
}

#ifdef __EMSCRIPTEN__
// No threads and no signals there: lines wait for a full block, a read or
// the end.
void start_delivery(Buffer&) {}
#else
// The tick: a timer signal, every tenth of a second, writes out the lines
// that the printing thread has not. A timer costs the start of a run less
// than a helper thread (semi-startup row), and a tick nothing next to the
// run, where waking on each line would cost every print. The ending
// signals wait while it writes, and a tick that finds a turn taken leaves
// the lines to its holder.
void on_tick(int) {
  const int saved_errno = errno;
  Buffer& b = buffer;
  if (!b.writing.test_and_set(std::memory_order_acquire)) {
    const std::size_t ended = b.ended.load(std::memory_order_acquire);
    write_all({b.bytes.data() + b.written, ended - b.written});
    b.written = ended;
    b.writing.clear(std::memory_order_release);
  }
  errno = saved_errno;
}

// The helper thread, where the timer's signal is the program's or a
// library's already.
[[noreturn]] void deliver_waiting_lines() {
  for (;;) {
    std::this_thread::sleep_for(longest_wait);
    write_ended(buffer, false);
  }
}

bool start_ticks() {
  struct sigaction current {};
  if (sigaction(tick_signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) {
    return false;
  }
  struct sigaction action {};
  action.sa_handler = on_tick;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : ending_signals) {
    sigaddset(&action.sa_mask, signal);
  }
  const timeval tick{0, std::chrono::microseconds(longest_wait).count()};
  const itimerval timer{tick, tick};
  return sigaction(tick_signal, &action, nullptr) == 0 && setitimer(ITIMER_REAL, &timer, nullptr) == 0;
}

// Set up with the first line printed into a file or a pipe: a run that
// prints nothing pays for none of it.
void start_delivery(Buffer& b) {
  handle_ending_signals();
  if (!start_ticks()) {
    try {
      std::thread(deliver_waiting_lines).detach();
    } catch (const std::system_error&) {
      // No helper: lines then wait for a full block, a read or the end.
    }
  }
  b.delivering = true;
}
#endif

// SIGPIPE stays off so that a lost window-system connection shows as a
// failed write that the program reports; standard output handles its own
// closed pipe (write_all).
void set_up(Buffer& b) {
  if (!b.set_up) {
    b.set_up = true;
    b.line_by_line = ::isatty(STDOUT_FILENO) == 1;
    std::signal(SIGPIPE, SIG_IGN);
  }
}

// The printing thread's side of a line's end, out of its way.
[[gnu::noinline]] void after_line(Buffer& b) {
  set_up(b);
  if (!b.line_by_line && !b.delivering) {
    start_delivery(b);
    b.due = block;
  }
  if (b.filled >= b.due) {
    write_ended(b, true);
  }
}

}  // namespace

void append(std::string_view text) {
  Buffer& b = buffer;
  if (!text.empty()) {  // an empty view may have no address, which memcpy refuses
    std::memcpy(b.bytes.data() + b.filled, text.data(), text.size());
    b.filled += text.size();
  }
}

void end_line() {
  Buffer& b = buffer;
  b.bytes[b.filled++] = '\n';
  b.ended.store(b.filled, std::memory_order_release);
  if (b.filled >= b.due) {
    after_line(b);
  }
}

void write_out(std::string_view through) {
  set_up(buffer);
  write_ended(buffer, true, through);
}

int error() { return buffer.error.load(std::memory_order_relaxed); }

}  // namespace stdout_buffer
