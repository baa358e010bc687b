// The canvas library without a display (SDL_VIDEODRIVER=dummy): parsing of
// sizes and coordinates, all-or-nothing failures, clipping, the registry,
// and the closed state. What the window looks like is tested in a real
// window server under tests/canvas.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Lexer/libs/canvas.hpp"
#include "Lexer/libs/library.hpp"
#include "Lexer/libs/sdl_window.hpp"

namespace canvas = line::libs::canvas;
using canvas::Segment;

namespace {

constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();

// What a statement can change, to show that a failing one changed nothing.
struct Snapshot {
  int width, height, min_width, min_height, window_width, window_height;
  std::string title;
  std::vector<Segment> lines;

  static Snapshot take() {
    Snapshot s{};
    s.width = canvas::canv.width;
    s.height = canvas::canv.height;
    SDL_GetWindowMinimumSize(canvas::sdl::handle(), &s.min_width, &s.min_height);
    SDL_GetWindowSize(canvas::sdl::handle(), &s.window_width, &s.window_height);
    s.title = SDL_GetWindowTitle(canvas::sdl::handle());
    s.lines = canvas::canv.lines;
    return s;
  }
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

class Canvas : public ::testing::Test {
 protected:
  void SetUp() override {
    line::libs::initialise();
    ASSERT_FALSE(canvas::closed());
  }

  static void run(std::string_view command, std::vector<std::string> parameters) {
    line::libs::all()[0]->find_command(command, parameters);
  }
};

TEST_F(Canvas, IsTheOneLibraryInSlotZeroAndStartsOnce) {
  line::libs::initialise();
  ASSERT_EQ(line::libs::all().size(), 1u);
  const line::libs::Library& library = *line::libs::all()[0];
  EXPECT_EQ(library.name(), "canvas");
  EXPECT_EQ(library.slot(), 0u);
  const std::vector<std::string_view> words(library.commands().begin(), library.commands().end());
  EXPECT_EQ(words, (std::vector<std::string_view>{"canvas.init-canvas", "canvas.loop-window", "canvas.create-line"}));
}

TEST_F(Canvas, InitSetsWindowAndSurface) {
  run("canvas.init-canvas", {"0400", "300", "Title", "ignored"});
  Snapshot s = Snapshot::take();
  EXPECT_EQ((std::vector<int>{s.width, s.height, s.window_width, s.window_height, s.min_width, s.min_height}),
            (std::vector<int>{400, 300, 400, 300, 400, 300}));
  EXPECT_EQ(s.title, "Title");

  // A smaller size replaces the old minimum instead of being clamped to it.
  run("canvas.init-canvas", {"200", "100", "Small"});
  s = Snapshot::take();
  EXPECT_EQ((std::vector<int>{s.width, s.height, s.window_width, s.window_height, s.min_width, s.min_height}),
            (std::vector<int>{200, 100, 200, 100, 200, 100}));

  run("canvas.init-canvas", {"1", "16384", ""});
  s = Snapshot::take();
  EXPECT_EQ((std::vector<int>{s.width, s.height}), (std::vector<int>{1, 16384}));
  EXPECT_EQ(s.title, "");
}

TEST_F(Canvas, BadSizesFailAndChangeNothing) {
  run("canvas.init-canvas", {"300", "200", "Before"});
  const Snapshot before = Snapshot::take();
  const std::vector<std::string> bad = {
      "", "abc", "-5", "+5", "0", "000", "16385", "99999999999999999999999", "40.0", "40px", "4e2", "1_000",
      "\xd9\xa4",  // an Arabic-Indic digit four
  };
  for (const std::string& size : bad) {
    EXPECT_ANY_THROW(run("canvas.init-canvas", {size, "100", "Changed"})) << size;
    EXPECT_ANY_THROW(run("canvas.init-canvas", {"100", size, "Changed"})) << size;
  }
  EXPECT_ANY_THROW(run("canvas.init-canvas", {"100", "100"}));
  EXPECT_ANY_THROW(run("canvas.init-canvas", {}));
  EXPECT_EQ(Snapshot::take(), before);
}

TEST_F(Canvas, CreateLineKeepsTheUnclippedLine) {
  const std::size_t count = canvas::canv.lines.size();
  run("canvas.create-line", {"-2147483648", "+1_000", "2147483647", "007", "fifth"});
  run("canvas.create-line", {"\t5", "6\t", "7", "8"});
  ASSERT_EQ(canvas::canv.lines.size(), count + 2);
  EXPECT_EQ(canvas::canv.lines[count], (Segment{lo, 1000, hi, 7}));
  EXPECT_EQ(canvas::canv.lines[count + 1], (Segment{5, 6, 7, 8}));
}

TEST_F(Canvas, BadCoordinatesFailAndDrawNothing) {
  const Snapshot before = Snapshot::take();
  const std::vector<std::string> bad = {"", "1.5", "2147483648", "-2147483649", "1e3", "a", "1__0", "_1", "--1", "0x10"};
  for (const std::string& value : bad) {
    for (std::size_t position = 0; position < 4; ++position) {
      std::vector<std::string> parameters{"1", "2", "3", "4"};
      parameters[position] = value;
      EXPECT_ANY_THROW(run("canvas.create-line", parameters)) << value << " at " << position;
    }
  }
  EXPECT_ANY_THROW(run("canvas.create-line", {"1", "2", "3"}));
  EXPECT_EQ(Snapshot::take(), before);
}

TEST_F(Canvas, OtherWordsDoNothing) {
  const Snapshot before = Snapshot::take();
  run("canvas.clear", {"1", "2", "3", "4"});
  run("log", {});
  EXPECT_EQ(Snapshot::take(), before);
}

// Statements after the user closed the window: the loop is ended by a
// close event queued in advance. In a child process, since closing is final.
TEST_F(Canvas, AfterClosingStatementsFailAndTheLoopReturnsAtOnce) {
  EXPECT_EXIT(
      {
        alarm(20);  // a loop that missed the close event must not hang the run
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        event.window.windowID = SDL_GetWindowID(canvas::sdl::handle());
        SDL_PushEvent(&event);
        run("canvas.loop-window", {});
        int failures = 0;
        try {
          run("canvas.init-canvas", {"100", "100", "T"});
        } catch (const std::exception&) {
          ++failures;
        }
        try {
          run("canvas.create-line", {"1", "2", "3", "4"});
        } catch (const std::exception&) {
          ++failures;
        }
        run("canvas.loop-window", {});
        std::exit(canvas::closed() && canvas::sdl::handle() == nullptr && failures == 2 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

struct ClipCase {
  Segment line;
  int width, height;
  std::optional<Segment> expected;
};

TEST(CanvasClip, ClipsExactlyToThePixelsOfTheSurface) {
  const std::vector<ClipCase> cases = {
      {{10, 20, 30, 40}, 100, 100, Segment{10, 20, 30, 40}},             // inside: unchanged
      {{30, 40, 10, 20}, 100, 100, Segment{30, 40, 10, 20}},             // direction kept
      {{0, 0, 100, 100}, 100, 100, Segment{0, 0, 99, 99}},               // the last pixel is 99
      {{-1000000000, -1000000000, 1000000000, 1000000000}, 100, 100, Segment{0, 0, 99, 99}},
      {{lo, lo, hi, hi}, 300, 200, Segment{0, 0, 199, 199}},             // widest span, no overflow
      {{hi, hi, lo, lo}, 300, 200, Segment{199, 199, 0, 0}},
      {{lo, hi, hi, lo}, 100, 100, std::nullopt},                        // x + y = -1 passes by
      {{-50, 250, 350, 250}, 300, 260, Segment{0, 250, 299, 250}},       // horizontal
      {{5, -7, 5, 1000}, 10, 10, Segment{5, 0, 5, 9}},                   // vertical
      {{99, -5, 99, 500}, 100, 100, Segment{99, 0, 99, 99}},             // along the last column
      {{100, -5, 100, 500}, 100, 100, std::nullopt},                     // just beyond it
      {{-10, 5, -1, 5}, 100, 100, std::nullopt},                         // stops short
      {{-1000, -1000, -500, 2000}, 100, 100, std::nullopt},
      {{7, 7, 7, 7}, 10, 10, Segment{7, 7, 7, 7}},                       // a point inside
      {{10, 7, 10, 7}, 10, 10, std::nullopt},                            // a point outside
      {{-10, 0, 10, 1}, 100, 100, Segment{0, 1, 10, 1}},                 // 0.5 rounds up
      {{0, 0, 3, 1000000000}, 4, 4, Segment{0, 0, 0, 3}},                // steep: ends rounded
      {{-2000000000, 1, 2000000000, 2}, 1, 16384, Segment{0, 2, 0, 2}},  // one-pixel surface
  };
  for (const ClipCase& c : cases) {
    EXPECT_EQ(canvas::clip(c.line, c.width, c.height), c.expected)
        << c.line.x1 << "," << c.line.y1 << " " << c.line.x2 << "," << c.line.y2 << " on " << c.width << "x"
        << c.height;
  }
}

}  // namespace
