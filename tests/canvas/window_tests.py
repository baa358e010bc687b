#!/usr/bin/env python3
"""Window tests of line-interpreter's canvas, in a virtual X server.

Each scenario starts its own Xvfb on a free display (-displayfd), runs
line-interpreter on small scripts with no standard input, looks at the
window through x11_probe (size, place, title, hints, pixels), closes it the
way a window manager's close button does (or destroys it, or cuts its
connection), and always stops Xvfb. Some scenarios run a real window manager
on the server first; they are skipped when it is not installed.

  window_tests.py --program EXE --probe EXE [--xvfb EXE] SCENARIO
  window_tests.py --list
  window_tests.py --program EXE --probe EXE --picture SCRIPT PNG
"""
import argparse
import os
import random
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

STEP_TIMEOUT = 20  # seconds for any one program or probe run
SETTLE_TIMEOUT = 5  # seconds for a window to take the state asked of it
SKIP = 77  # CTest's SKIP_RETURN_CODE
ELAPSED = re.compile(r"(?:\d+\.\d+|\d(?:\.\d+)?e[+-]\d{2,})")
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


class Failure(Exception):
    pass


class Skip(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# ---- The X server ----

class Xvfb:
    def __init__(self, executable, display=None):
        """A server on the first free display, or on `display`."""
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            [executable, *([display] if display else []), "-displayfd", str(write_end),
             "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        try:
            self.display = ":" + self._read_display(read_end)
        except Exception:
            self.stop()
            raise
        finally:
            os.close(read_end)

    def _read_display(self, fd):
        data = b""
        deadline = time.monotonic() + STEP_TIMEOUT
        while not data.endswith(b"\n"):
            left = deadline - time.monotonic()
            check(left > 0 and select.select([fd], [], [], left)[0], "Xvfb did not start")
            chunk = os.read(fd, 64)
            check(chunk, "Xvfb ended before it named its display")
            data += chunk
        return data.decode().strip()

    @staticmethod
    def apart(executable):
        """A server that is to go away while a program still names its
        display: on a number far above the first free ones, which the other
        scenarios' servers take, so that none of them answers in its place."""
        for attempt in range(3):
            try:
                return Xvfb(executable, f":{random.randrange(2000, 60000)}")
            except Failure:
                if attempt == 2:  # else the number was taken: another one
                    raise

    def stop(self):
        """Ends the server, which removes its socket unless it has to be killed."""
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=SETTLE_TIMEOUT)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        self.proc.wait(timeout=STEP_TIMEOUT)


# ---- The program under test ----

class Run:
    """One line-interpreter process on a script, with no standard input."""

    def __init__(self, ctx, script, env=None, stdin=subprocess.DEVNULL):
        self.ctx = ctx
        path = os.path.join(ctx.work, "prog.a")
        with open(path, "w", encoding="utf-8") as f:
            f.write(script)
        self.proc = subprocess.Popen(
            [ctx.program, path], cwd=ctx.work, env=env or ctx.env, stdin=stdin,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def loaded(self, library):
        """Whether the running program has mapped a library whose file name starts so."""
        with open(f"/proc/{self.proc.pid}/maps", encoding="utf-8", errors="replace") as f:
            return any(os.path.basename(line.split()[-1]).startswith(library)
                       for line in f if len(line.split()) >= 6)

    def window(self, mapped=True):
        out = self.ctx.probe("find", str(self.proc.pid), str(STEP_TIMEOUT * 1000),
                             "mapped" if mapped else "any")
        return out.strip()

    def end_input(self, data=b""):
        """Writes the last of standard input and closes it."""
        self.proc.stdin.write(data)
        self.proc.stdin.close()
        self.proc.stdin = None  # communicate() must not touch it again

    def printed_so_far(self, lines):
        """The first lines of standard output, read while the program runs."""
        data = b""
        deadline = time.monotonic() + STEP_TIMEOUT
        while data.count(b"\n") < lines:
            left = deadline - time.monotonic()
            check(left > 0 and select.select([self.proc.stdout], [], [], left)[0],
                  f"printed only {data!r} so far")
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            check(chunk, f"output ended after {data!r}")
            data += chunk
        self.early = data
        return data.decode("utf-8", "replace").split("\n")[:lines]

    def finish(self):
        try:
            out, err = self.proc.communicate(timeout=STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.kill()
            raise Failure("line-interpreter did not end")
        out = getattr(self, "early", b"") + out
        return self.proc.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(timeout=STEP_TIMEOUT)


class Context:
    def __init__(self, args, display, work):
        self.program = os.path.abspath(args.program)
        self.probe_exe = os.path.abspath(args.probe)
        self.xvfb = args.xvfb
        self.work = work
        self.env = dict(os.environ)
        self.env.pop("SDL_VIDEODRIVER", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        if display:
            self.env["DISPLAY"] = display
        self.runs = []
        self.helpers = []  # other processes on the server, such as a window manager
        self.unused_display = ":65535"  # no server listens there

    def run(self, script, **kwargs):
        r = Run(self, script, **kwargs)
        self.runs.append(r)
        return r

    def probe(self, *argv):
        proc = subprocess.run([self.probe_exe, *argv], env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=STEP_TIMEOUT)
        check(proc.returncode == 0, f"x11_probe {' '.join(argv)}: {proc.stderr.decode().strip()}")
        return proc.stdout.decode("utf-8", "replace")

    def info(self, window):
        fields = {}
        for line in self.probe("info", window).splitlines():
            key, _, value = line.partition(" ")
            fields[key] = value
        return fields

    def pixels(self, window):
        """The window's picture as the screen shows it, and the other windows
        that lay over it then (whose pixels those parts are)."""
        path = os.path.join(self.work, "window.ppm")
        covers = [line.split(" ", 6)[1:] for line in self.probe("ppm", window, path).splitlines()
                  if line.startswith("cover ")]
        picture = Picture.from_ppm(path)
        picture.covers = [(window, *map(int, box), name) for window, *box, name in covers]
        return picture

    def stop_all(self):
        for r in self.runs:
            try:
                r.kill()
            except Exception as error:  # go on: every process must be stopped
                print(f"cannot stop line-interpreter {r.proc.pid}: {error}", file=sys.stderr)
        for proc in self.helpers:
            try:
                if proc.poll() is None:
                    proc.kill()
                proc.wait(timeout=STEP_TIMEOUT)
            except Exception as error:
                print(f"cannot stop {proc.args[0]} {proc.pid}: {error}", file=sys.stderr)

    def start_manager(self, command):
        """Starts a window manager, with a home of its own, and waits until it runs."""
        executable = shutil.which(command[0])
        if executable is None:
            raise Skip(f"{command[0]} is not installed")
        home = os.path.join(self.work, "home")
        quiet = os.path.join(home, "quiet")
        os.makedirs(quiet, exist_ok=True)
        for helper in QUIET_HELPERS.get(command[0], []):
            path = os.path.join(quiet, helper)
            with open(path, "w", encoding="utf-8") as f:
                f.write("#!/bin/sh\nexit 0\n")
            os.chmod(path, 0o755)
        env = dict(self.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   PATH=quiet + os.pathsep + self.env.get("PATH", os.defpath))
        env.pop("SESSION_MANAGER", None)
        self.helpers.append(subprocess.Popen(
            [executable, *command[1:]], cwd=home, env=env, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        self.probe("manager", str(STEP_TIMEOUT * 1000))

    def command(self, *argv):
        """Runs a tool of the desktop, such as wmctrl, against the server."""
        if shutil.which(argv[0]) is None:
            raise Skip(f"{argv[0]} is not installed")
        proc = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=STEP_TIMEOUT)
        check(proc.returncode == 0, f"{' '.join(argv)}: {proc.stderr.decode().strip()}")


# ---- Pictures ----

class Picture:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb
        self.covers = []  # (id, x, y, width, height, name) of windows over it

    def covered(self):
        """What lies over the window, or None: the picture is read from the
        screen, so a part that another window covers shows that window."""
        if not self.covers:
            return None
        return "; ".join(f"window {window} {name} lies over x {x}..{x + width - 1}, y {y}..{y + height - 1} of it"
                         for window, x, y, width, height, name in self.covers)

    @staticmethod
    def from_ppm(path):
        with open(path, "rb") as f:
            data = f.read()
        magic, width, height, depth, rest = data.split(maxsplit=4)
        check(magic == b"P6" and depth == b"255", "unexpected picture format")
        return Picture(int(width), int(height), rest)

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def colours(self):
        """The black pixels, and any that are neither white nor black (a grey edge, say)."""
        black, other = set(), set()
        for y in range(self.height):
            for x in range(self.width):
                colour = self.at(x, y)
                if colour == BLACK:
                    black.add((x, y))
                elif colour != WHITE:
                    other.add((x, y))
        return black, other

    def write_png(self, path):
        rows = b"".join(b"\0" + self.rgb[3 * self.width * y:3 * self.width * (y + 1)]
                        for y in range(self.height))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                    chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def diagonal(first, last):
    return {(i, i) for i in range(first, last + 1)}


def until(look, ready, what, timeout):
    """What `look` gives once `ready` accepts it (None), looking again until
    then or until `timeout` seconds have passed."""
    deadline = time.monotonic() + timeout
    while True:
        seen = look()
        problem = ready(seen)
        if problem is None:
            return seen
        check(time.monotonic() < deadline, f"{what}: {problem}")
        time.sleep(0.05)


def settle(ctx, window, ready, what):
    """The window's picture once `ready` accepts it. The program draws after it
    maps the window and repairs it after an exposure, so a picture taken at once
    may predate the drawing; and a window of another client may lie over it
    for a while, so that it cannot be seen whole."""
    return until(lambda: ctx.pixels(window), ready, what, STEP_TIMEOUT)


def info_when(ctx, window, ready, what):
    """The window's info once `ready` accepts it: a window manager frames,
    places and resizes a window a while after it was asked to."""
    return until(lambda: ctx.info(window), ready, what, SETTLE_TIMEOUT)


def size_is(width, height):
    return lambda info: None if info["size"] == f"{width} {height}" else f"size {info['size']}"


def bounds(pixels):
    if not pixels:
        return ""
    xs, ys = [x for x, _ in pixels], [y for _, y in pixels]
    return f"; all within x {min(xs)}..{max(xs)}, y {min(ys)}..{max(ys)}"


def expect_lines(ctx, window, expected, what, size=None):
    def ready(picture):
        if size and (picture.width, picture.height) != size:
            return f"window is {picture.width} by {picture.height}, expected {size}"
        if picture.covered():
            return picture.covered()
        black, other = picture.colours()
        if other:
            return f"{len(other)} pixels neither white nor black, e.g. {sorted(other)[:5]}"
        if black != expected:
            return (f"{len(black - expected)} unexpected black pixels (e.g. {sorted(black - expected)[:5]}"
                    f"{bounds(black - expected)}), "
                    f"{len(expected - black)} missing (e.g. {sorted(expected - black)[:5]})")
        return None
    return settle(ctx, window, ready, what)


def drawn(ctx, window, what):
    """A picture with some lines on it, in black and white only."""
    def ready(picture):
        if picture.covered():
            return picture.covered()
        black, other = picture.colours()
        return "nothing drawn" if not black else "not black and white" if other else None
    return settle(ctx, window, ready, what)


def expect_ended(run, printed=()):
    status, out, err = run.finish()
    check(status == 0, f"exit status {status}, stderr {err!r}")
    check(err == "", f"wrote on standard error: {err!r}")
    lines = out.split("\n")
    check(lines[-1] == "", f"output does not end with a line feed: {out!r}")
    check(lines[:-2] == list(printed), f"printed {lines[:-2]!r}, expected {list(printed)!r}")
    check(ELAPSED.fullmatch(lines[-2]), f"no elapsed-time line: {out!r}")
    return float(lines[-2])


def close(ctx, window):
    ctx.probe("close", window)


# ---- Scenarios ----

SCENARIOS = {}


def scenario(function):
    SCENARIOS[function.__name__.replace("_", "-")] = function
    return function


@scenario
def placement(ctx):
    """A 400 by 300 window at the top-left corner, titled, no smaller than 400 by 300."""
    run = ctx.run('use(canvas)\ncanvas.init-canvas(400, 300, "My Window")\ncanvas.loop-window()\nend\n')
    window = run.window()
    info = ctx.info(window)
    check(info["size"] == "400 300", f"size {info['size']}")
    check(info["position"] == "0 0", f"position {info['position']}")
    check(info["title"] == "MyWindow", f"title {info['title']!r}")
    check(info["min"] == "400 300", f"minimum size {info['min']}")
    check(info["max"] == "none", f"the user cannot enlarge it: maximum {info['max']}")
    check(info["hint-position"] == "0 0", f"position hint {info['hint-position']}")
    check((info["transient-for"], info["group"]) == ("none", "none"), f"not a plain top-level window: {info}")
    expect_lines(ctx, window, set(), "empty surface")
    close(ctx, window)
    expect_ended(run)


@scenario
def smaller_init(ctx):
    """A later, smaller init replaces size and minimum size."""
    run = ctx.run("use(canvas)\ncanvas.init-canvas(400, 300, Big)\ncanvas.init-canvas(200, 100, Small)\n"
                  "canvas.loop-window()\nend\n")
    window = run.window()
    info = ctx.info(window)
    check((info["size"], info["min"], info["title"]) == ("200 100", "200 100", "Small"), f"window {info}")
    close(ctx, window)
    expect_ended(run)


@scenario
def no_toolkit_without_canvas(ctx):
    """A script without canvas statements never loads the window toolkit:
    start-up only made sure that the X server answers."""
    run = ctx.run('_str x equ a\nuse(canvas)\nlog("waiting")\ninput(x)\nend\n', stdin=subprocess.PIPE)
    check(run.printed_so_far(1) == ["waiting"], "no prompt before the input")
    check(run.loaded("libX11"), "Xlib is not loaded: this is not the program's own start-up")
    check(not run.loaded("libSDL2"), "the toolkit is loaded for a script without canvas statements")
    expect_ended(run, ["waiting"])


@scenario
def hidden_until_loop(ctx):
    """The first canvas statement makes the window, which shows only in the loop."""
    run = ctx.run('_str x equ a\nuse(canvas)\ncanvas.create-line(0, 0, 10, 10)\nlog("waiting")\ninput(x)\nend\n',
                  stdin=subprocess.PIPE)
    window = run.window(mapped=False)
    check(run.printed_so_far(1) == ["waiting"], "no prompt before the input")
    # The window's requests reach the server one by one after it is made:
    # the title may land a moment after the window is found.
    info = info_when(ctx, window, lambda i: None if i["title"] == "line-interpreter" else f"title {i['title']!r}",
                     "the window's title")
    check(info["mapped"] == "0", "the window shows before any loop")
    check(info["size"] == "100 100", f"window {info}")
    # finish() closes standard input: the input fails and the run ends without waiting for the user.
    expect_ended(run, ["waiting"])


@scenario
def late_window_failure(ctx):
    """A window that cannot be made when the first canvas statement needs it,
    though the window system answered at start-up, ends the run with a
    one-line report and a failure status, after what the script printed."""
    script = '_str x equ a\nuse(canvas)\nlog("waiting")\ninput(x)\ncanvas.create-line(0, 0, 10, 10)\nlog("never")\nend\n'
    fake = os.path.join(ctx.work, "fake")
    os.makedirs(fake)
    open(os.path.join(fake, "libSDL2-2.0.so.0"), "w").close()
    server = Xvfb.apart(ctx.xvfb)
    try:
        cases = [("the toolkit cannot be loaded", dict(ctx.env, LD_LIBRARY_PATH=fake), None,
                  "cannot load libSDL2-2.0.so.0: "),
                 ("the X server has gone", dict(ctx.env, DISPLAY=server.display), server, "")]
        for what, env, gone, reason in cases:
            run = ctx.run(script, env=env, stdin=subprocess.PIPE)
            check(run.printed_so_far(1) == ["waiting"], f"{what}: no prompt before the input")
            if gone:
                gone.stop()
            run.end_input(b"go\n")
            status, out, err = run.finish()
            check(status == 1 and out == "waiting\n", f"{what}: status {status}, printed {out!r}")
            check(err.startswith("line-interpreter: cannot open a window: " + reason) and err.count("\n") == 1 and
                  err.endswith("\n"), f"{what}: stderr {err!r}")
    finally:
        server.stop()


@scenario
def default_diagonal(ctx):
    """Before any init the surface is 100 by 100 and a line from 0,0 to 100,100 is its diagonal."""
    run = ctx.run("use(canvas)\ncanvas.create-line(0, 0, 100, 100)\ncanvas.loop-window()\nend\n")
    window = run.window()
    info = ctx.info(window)
    check((info["size"], info["title"], info["min"]) == ("100 100", "line-interpreter", "none"), f"window {info}")
    expect_lines(ctx, window, diagonal(0, 99), "diagonal")
    close(ctx, window)
    expect_ended(run)


@scenario
def lines_survive(ctx):
    """Lines persist across inits, far ends are clipped exactly, and the window repairs itself."""
    script = "\n".join([
        "use(canvas)",
        "canvas.create-line(0, 0, 100, 100)",
        "canvas.init-canvas(100, 100, First)",
        "canvas.create-line(0, 250, 350, 250)",
        "canvas.init-canvas(300, 260, Second)",
        "canvas.create-line(-1000000000, 1000000199, 1000000000, -999999801)",
        "canvas.loop-window()",
        "end", ""])
    run = ctx.run(script)
    window = run.window()
    # The first line, drawn on the 100 by 100 surface, shows whole on the larger one.
    expected = diagonal(0, 100) | {(x, 250) for x in range(300)} | {(x, 199 - x) for x in range(200)}
    expect_lines(ctx, window, expected, "before any repair")
    ctx.probe("cover", window)
    expect_lines(ctx, window, expected, "after being covered")
    ctx.probe("resize", window, "500", "400")
    expect_lines(ctx, window, expected, "after growing", size=(500, 400))
    close(ctx, window)
    expect_ended(run)


@scenario
def covered_by_another_window(ctx):
    """A window of another client over the program's is seen as such: the
    picture waits until it has gone, and one that stays is named, with the
    pixels it hides, in the report."""
    run = ctx.run("use(canvas)\ncanvas.create-line(0, 0, 100, 100)\ncanvas.loop-window()\nend\n")
    window = run.window()
    expect_lines(ctx, window, diagonal(0, 99), "uncovered")
    for stays, what in [(False, "once a lid has gone"), (True, "under a lid that stays")]:
        lid = subprocess.Popen([ctx.probe_exe, "lid", window, "10", "20", "30", "40", str(60000 if stays else 1000)],
                               env=ctx.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
        try:
            lid_id = lid.stdout.readline().strip()
            check(lid_id.startswith("0x"), f"{what}: no lid shown")
            if stays:
                reported = ctx.pixels(window).covered()
                check(reported == f'window {lid_id} X11probe "lid" lies over x 10..39, y 20..59 of it',
                      f"{what}: reported {reported!r}")
            else:
                expect_lines(ctx, window, diagonal(0, 99), what)
                check(lid.poll() is not None or lid.wait(timeout=STEP_TIMEOUT) == 0, f"{what}: lid still there")
        finally:
            lid.kill()
            lid.wait(timeout=STEP_TIMEOUT)
    close(ctx, window)
    expect_ended(run)


@scenario
def titles(ctx):
    """Titles lose their spaces, quotes and parentheses, and end at a comma."""
    cases = [
        ('canvas.init-canvas(200, 100, Two Words)', "TwoWords"),
        ('canvas.init-canvas(200, 100, Before, After)', "Before"),
        ('canvas.init-canvas(200, 100, "Quoted (title)")', "Quotedtitle"),
        ('canvas.init-canvas(200, 100, "a,b")', "a"),
    ]
    for line, title in cases:
        run = ctx.run(f"use(canvas)\n{line}\ncanvas.loop-window()\nend\n")
        window = run.window()
        shown = ctx.info(window)["title"]
        check(shown == title, f"{line}: title {shown!r}, expected {title!r}")
        close(ctx, window)
        expect_ended(run)


@scenario
def bad_statements(ctx):
    """Bad sizes and coordinates change nothing and print nothing; a fifth parameter is ignored."""
    script = "\n".join([
        "use(canvas)",
        "canvas.init-canvas(abc, 300, A)",
        "canvas.init-canvas(400, -300, B)",
        "canvas.init-canvas(0, 300, C)",
        "canvas.init-canvas(16385, 300, D)",
        "canvas.init-canvas(40.0, 300, E)",
        "canvas.init-canvas(40px, 300, F)",
        "canvas.init-canvas(400, 300)",
        "canvas.create-line(1.5, 0, 50, 50)",
        "canvas.create-line(0, 0, 50)",
        "canvas.create-line(0, 0, 2147483648, 50)",
        "canvas.create-line(0, 0, a, 50)",
        "canvas.create-line(0, 99, 99, 0, 7)",
        "canvas.loop-window()",
        "end", ""])
    run = ctx.run(script)
    window = run.window()
    info = ctx.info(window)
    check((info["size"], info["title"], info["min"]) == ("100 100", "line-interpreter", "none"), f"window {info}")
    expect_lines(ctx, window, {(x, 99 - x) for x in range(100)}, "only the good line")
    close(ctx, window)
    expect_ended(run)


# A loop, then canvas statements that must fail once the window has gone,
# and a second loop that must return at once.
AFTER_THE_LOOP = "\n".join([
    "use(canvas)",
    'log("before")',
    "canvas.loop-window()",
    'log("after")',
    "canvas.create-line(0, 0, 10, 10)",
    "canvas.init-canvas(200, 200, Again)",
    "canvas.loop-window()",
    'log("done")',
    "end", ""])


@scenario
def after_the_loop(ctx):
    """Once the window is closed the walk goes on; canvas statements fail and a second loop returns at once."""
    run = ctx.run(AFTER_THE_LOOP)
    window = run.window()
    close(ctx, window)
    expect_ended(run, ["before", "after", "done"])


@scenario
def top_level_hints(ctx):
    """What a window manager reads when it maps the window: the place that the
    last init asked for, not the first, centred one, and neither a window it
    is transient for nor a group leader; already while the window is hidden."""
    run = ctx.run('_str x equ a\nuse(canvas)\ncanvas.init-canvas(400, 300, Hints)\ninput(x)\n'
                  'canvas.loop-window()\nend\n', stdin=subprocess.PIPE)
    hidden = run.window(mapped=False)
    # The init's requests reach the server one by one: the title may land
    # before the place.
    info = info_when(ctx, hidden, lambda i: None if i["title"] == "Hints" and i["hint-position"] in ("0 0", "none")
                     else f"title {i['title']!r}, position hint {i['hint-position']}", "init")
    for shown in [False, True]:
        check(info["hint-position"] in ("0 0", "none"), f"shown {shown}: position hint {info['hint-position']}")
        check(info["transient-for"] == "none", f"shown {shown}: transient for {info['transient-for']}")
        check(info["group"] == "none", f"shown {shown}: group leader {info['group']}")
        if not shown:
            run.end_input()  # the input fails and the loop shows the window
            window = run.window()
            info = ctx.info(window)
    close(ctx, window)
    expect_ended(run)


@scenario
def destroyed_from_outside(ctx):
    """A window that another client destroys ends the loop as a close does:
    the statements after it run, the canvas is closed, the time line follows."""
    run = ctx.run(AFTER_THE_LOOP)
    ctx.probe("destroy", run.window())
    expect_ended(run, ["before", "after", "done"])


@scenario
def destroyed_while_hidden(ctx):
    """A window that another client destroys before the loop shows it ends
    the loop at once, as a close would."""
    run = ctx.run('_str x equ a\nuse(canvas)\ncanvas.create-line(0, 0, 10, 10)\nlog("waiting")\ninput(x)\n'
                  'canvas.loop-window()\nlog("after")\ncanvas.init-canvas(200, 200, Again)\nend\n',
                  stdin=subprocess.PIPE)
    check(run.printed_so_far(1) == ["waiting"], "no prompt before the input")
    ctx.probe("destroy", run.window(mapped=False))
    run.end_input()
    expect_ended(run, ["waiting", "after"])


def expect_lost(run, printed):
    status, out, err = run.finish()
    check(status > 0, f"exit status {status}")
    check(out == printed, f"printed {out!r}, expected {printed!r}")
    check(err == "line-interpreter: lost the connection to the window system\n", f"stderr {err!r}")


@scenario
def connection_killed(ctx):
    """A display connection that the server drops ends the run with a
    one-line report and a failure status, after what the script printed."""
    run = ctx.run('use(canvas)\nlog("before")\ncanvas.loop-window()\nlog("after")\nend\n')
    ctx.probe("kill", run.window())
    expect_lost(run, "before\n")
    # Outside the loop the next canvas statement finds the connection gone,
    # while the script's last line still waits in the output buffer.
    run = ctx.run('_str x equ a\nuse(canvas)\ncanvas.create-line(0, 0, 10, 10)\nlog("waiting")\ninput(x)\n'
                  'log("buffered")\ncanvas.init-canvas(300, 200, Late)\nlog("never")\nend\n', stdin=subprocess.PIPE)
    check(run.printed_so_far(1) == ["waiting"], "no prompt before the input")
    ctx.probe("kill", run.window(mapped=False))
    run.end_input(b"go\n")
    expect_lost(run, "waiting\nbuffered\n")


@scenario
def elapsed_time(ctx):
    """The elapsed-time line counts the time the window was open."""
    run = ctx.run("use(canvas)\ncanvas.loop-window()\nend\n")
    window = run.window()
    waited = 1.5
    time.sleep(waited)
    close(ctx, window)
    elapsed = expect_ended(run)
    check(elapsed >= waited, f"elapsed {elapsed}, but the window was open {waited} s")


@scenario
def interrupt(ctx):
    """Ctrl-C ends the program while its window is open, as for any console program."""
    run = ctx.run("use(canvas)\ncanvas.loop-window()\nend\n")
    run.window()
    run.proc.send_signal(signal.SIGINT)
    status, _, _ = run.finish()
    check(status == -signal.SIGINT, f"exit status {status} after an interrupt")


@scenario
def no_window_system(ctx):
    """With no display to reach the program stops before reading its source,
    with one line that tells what to do."""
    env = dict(ctx.env)
    env.pop("DISPLAY", None)
    for display in [None, ctx.unused_display]:
        if display:
            env["DISPLAY"] = display
        for script in ["log(\"hello\")\nend\n", None]:
            run = ctx.run(script or "", env=env)
            if script is None:
                os.remove(os.path.join(ctx.work, "prog.a"))  # start-up comes before the source
            status, out, err = run.finish()
            check(status != 0, f"DISPLAY={display}: exit status 0")
            check(out == "", f"DISPLAY={display}: printed {out!r}")
            check(err.startswith("line-interpreter: cannot open a window: no window system") and
                  "SDL_VIDEODRIVER=dummy" in err and err.count("\n") == 1 and err.endswith("\n"),
                  f"DISPLAY={display}: stderr {err!r}")


@scenario
def examples(ctx):
    """The drawing scripts in examples/ run, show their window and end when it is closed."""
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
    scripts = sorted(name for name in os.listdir(folder) if name.endswith(".a"))
    drawing = 0
    for name in scripts:
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            script = f.read()
        if "canvas.loop-window" not in script:
            continue
        drawing += 1
        run = ctx.run(script)
        window = run.window()
        drawn(ctx, window, name)
        message = run.printed_so_far(1)[0]
        check(message.startswith("close the window to"), f"{name}: says {message!r} while its window is open")
        close(ctx, window)
        status, out, err = run.finish()
        check(status == 0 and "not found" not in out and "not exist" not in out,
              f"{name}: status {status}, printed {out!r}, stderr {err!r}")
    check(drawing > 0, "no drawing scripts in examples/")


# Window managers in the X server, each with its defaults: openbox and
# fluxbox reparent into frames of different borders; metacity's frame has
# no side borders.
MANAGERS = {
    "openbox": ["openbox"],
    "fluxbox": ["fluxbox"],
    "metacity": ["metacity", "--no-composite"],
}

# Helpers that a manager runs at start and that would show windows of their
# own, replaced by ones that do nothing. fluxbox runs `fbsetbg -z` to restore
# a wallpaper; with no wallpaper setter installed, fbsetbg maps an xmessage
# ("I can't find an app to set the wallpaper with"), centred, over the middle
# of the screen, where an enlarged window lies, and under load as late as
# the test's resizing.
QUIET_HELPERS = {"fluxbox": ["fbsetbg"]}


def frame_at_origin(info):
    if info["frame"] == "none":
        return "no frame extents yet"
    left, _, top, _ = (int(n) for n in info["frame"].split())
    x, y = (int(n) for n in info["position"].split())
    if (x - left, y - top) != (0, 0):
        return f"frame at {x - left},{y - top} (inside at {x},{y}, extents {info['frame']})"
    return size_is(400, 300)(info)


def under_manager(ctx, command):
    """The frame at the top-left corner around an inside of 400 by 300, the
    minimum size held against requests to shrink it, the lines repaired after
    being covered and enlarged, and the manager's close ending the loop."""
    ctx.start_manager(command)
    run = ctx.run("use(canvas)\ncanvas.create-line(0, 0, 300, 300)\ncanvas.init-canvas(400, 300, Managed)\n"
                  'log("looping")\ncanvas.loop-window()\nlog("closed")\nend\n')
    window = run.window()
    lines = diagonal(0, 299)
    expect_lines(ctx, window, lines, "shown")
    ctx.probe("cover", window)
    expect_lines(ctx, window, lines, "after being covered")
    # Looked at once the program has long drawn: a move it made after
    # showing the window would have landed by now.
    info = info_when(ctx, window, lambda i: "no frame extents" if i["frame"] == "none" else None, "framing")
    placement = frame_at_origin(info)
    check(placement is None, f"placement: {placement}")
    check(info["title"] == "Managed", f"title {info['title']!r}")
    for how, larger in [("resize", (500, 400)), ("moveresize", (520, 420))]:
        ctx.probe(how, window, *map(str, larger))
        info_when(ctx, window, size_is(*larger), f"{how} to enlarge")
        explained(ctx, window, lambda: expect_lines(ctx, window, lines, f"after {how} to enlarge", size=larger))
        ctx.probe(how, window, "200", "150")
        info_when(ctx, window, size_is(400, 300), f"{how} below the minimum")
        # Repaired once held at the minimum; and the next request comes only
        # then, as it would from a person.
        explained(ctx, window, lambda: expect_lines(ctx, window, lines, f"after {how} below the minimum",
                                                    size=(400, 300)))
    ctx.command("wmctrl", "-c", "Managed")
    expect_ended(run, ["looping", "closed"])


def explained(ctx, window, look):
    """Runs `look`; should it fail, adds to the report what the window and
    its frame are like and whether covering the window repairs it."""
    try:
        return look()
    except Failure as failure:
        layout = ""
        if shutil.which("xwininfo"):
            def windows(*args):
                """The lines of xwininfo's report that give a window and its geometry."""
                report = subprocess.run(["xwininfo", *args], env=ctx.env, stdin=subprocess.DEVNULL,
                                        capture_output=True, text=True, timeout=STEP_TIMEOUT).stdout
                return " | ".join(line.strip() for line in report.splitlines() if "0x" in line and "+" in line)
            frame = ctx.probe("toplevel", window).strip()
            # Another top-level window over it would hide a strip of it too.
            layout = f"; frame: {windows('-tree', '-id', frame)}; top-level windows: {windows('-root', '-children')}"
        ctx.probe("cover", window)
        try:
            look()
            repaired = "covering the window repaired it"
        except Failure as again:
            repaired = f"still wrong after covering it: {again}"
        raise Failure(f"{failure}; {repaired}{layout}") from None


def framed(ctx, run):
    """The window and the manager's frame around it, once the manager has
    framed it: a window destroyed before the manager set its properties on it
    would miss what their deletion with the window does to the program."""
    window = run.window()
    info_when(ctx, window, lambda i: "no frame extents" if i["frame"] == "none" else None, "framing")
    frame = ctx.probe("toplevel", window).strip()
    check(frame != window, f"the manager did not frame {window}")
    return window, frame


def destroyed_under_manager(ctx, command):
    """Under a window manager, a window that another client destroys, by its
    own id as `xdotool windowclose` does or by its frame's, ends the loop as a
    close does; a connection that the server drops still ends the run with
    the one-line report."""
    ctx.start_manager(command)
    closed = lambda run: expect_ended(run, ["before", "after", "done"])
    lost = lambda run: expect_lost(run, "before\n")
    # The frame comes last: a manager whose frame someone else destroyed may
    # manage no window after it.
    cases = [("window destroyed", "destroy", "window", closed),
             ("connection killed", "kill", "window", lost),
             ("frame destroyed", "destroy", "frame", closed)]
    for what, action, target, expect in cases:
        run = ctx.run(AFTER_THE_LOOP)
        window, frame = framed(ctx, run)
        ctx.probe(action, frame if target == "frame" else window)
        try:
            expect(run)
        except Failure as failure:
            raise Failure(f"{what}: {failure}") from None


for _name, _command in MANAGERS.items():
    SCENARIOS[f"under-{_name}"] = lambda ctx, command=_command: under_manager(ctx, command)
    SCENARIOS[f"destroyed-under-{_name}"] = lambda ctx, command=_command: destroyed_under_manager(ctx, command)


def picture(ctx, script_path, png_path):
    with open(script_path, encoding="utf-8") as f:
        run = ctx.run(f.read())
    window = run.window()
    drawn(ctx, window, script_path)
    time.sleep(0.3)  # every line, not just the first few
    drawn(ctx, window, script_path).write_png(png_path)
    close(ctx, window)
    run.finish()


# ---- Driver ----

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program")
    parser.add_argument("--probe")
    parser.add_argument("--xvfb", default="Xvfb")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--picture", nargs=2, metavar=("SCRIPT", "PNG"))
    parser.add_argument("scenario", nargs="?")
    args = parser.parse_args()
    if args.list:
        print(";".join(SCENARIOS))
        return 0
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # CTest's timeout: still clean up
    xvfb = Xvfb(args.xvfb)
    try:
        with tempfile.TemporaryDirectory() as work:
            ctx = Context(args, xvfb.display, work)
            try:
                if args.picture:
                    picture(ctx, *args.picture)
                else:
                    SCENARIOS[args.scenario](ctx)
            except Failure as failure:
                print(f"FAIL {args.scenario or 'picture'}: {failure}")
                return 1
            except Skip as reason:
                print(f"SKIP {args.scenario}: {reason}")
                return SKIP
            finally:
                ctx.stop_all()
    finally:
        xvfb.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
