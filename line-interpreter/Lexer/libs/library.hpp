// What the line interpreter needs from a library: its name (for `use`), its
// slot in the library switches, its command words and its dispatcher.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace line::libs {

class Library {
 public:
  virtual ~Library() = default;
  virtual std::string_view name() const = 0;
  virtual std::size_t slot() const = 0;
  // Stable for the whole process: the lexer keeps views of these words.
  virtual std::span<const std::string_view> commands() const = 0;
  // `parameters` holds at most four texts; an operation that needs one that
  // is absent throws before it changes anything.
  virtual void find_command(std::string_view command, std::span<const std::string> parameters) = 0;
};

// Brings every library up once, at start-up; throws std::runtime_error when
// one cannot start (for the canvas: no window system).
void initialise();

// The libraries' names and command words alone, without starting them: for
// a check that lexes and runs nothing, which needs no window system.
void register_tables();

// The libraries, in slot order; empty before initialise().
std::span<Library* const> all();

}  // namespace line::libs
