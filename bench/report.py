#!/usr/bin/env python3
"""Measures the three interpreters against their targets and writes the
performance report (performance.md and images/performance.png).

usage: report.py [--rows ID,ID,...] [--quick] [--out FOLDER]
                 [--build build/bench] [--against OLD_BUILD] [--no-build] [--repeat 5]
                 [--startup-repeat 30] [--size 1000000]
                 [--sizes 10000,100000,1000000] [--timeout 300]

  python3 bench/report.py                     # every row; rewrites docs/
  python3 bench/report.py --rows line-log,semi-log --quick --out /tmp/perf
  python3 bench/report.py --rows line-startup,line-window
  python3 bench/report.py --build build/release --against ../base/build/release

Row ids (default: all of them):
  line-log      line-interpreter, 10^6 log("message number 0000123") lines
  line-declare  line-interpreter, 10^6 _int vN equ N+2*3-4//5
  line-call     line-interpreter, 333,333 calls of a two-line body
  line-include  line-interpreter, 10^6 includes of one small file
  semi-log      semicolon-interpreter, 10^6 LOG "message number 0000123";
  core-log      semicolon-interpreter-core, the same
  semi-declare  semicolon-interpreter, 10^6 _str vN equ wN; (and 250k)
  core-declare  semicolon-interpreter-core, the same
  line-startup  line-interpreter, 3-line script, Xvfb: CPU against an Xlib client
  line-window   line-interpreter, a script that draws and shows its window (Xvfb)
  semi-startup  semicolon-interpreter, 3-statement script: CPU against /bin/true
  core-startup  semicolon-interpreter-core, the same
  shapes        every shape of bench/*/generate.py at every size, and the plot
                (line-shapes, semi-shapes, core-shapes: one program's shapes)

Every time is the median of --repeat runs (start-up rows: --startup-repeat),
spaced out and interleaved with their baselines (the sizes of a shape with
one another), standard output to /dev/null; line-interpreter runs headless
(SDL_VIDEODRIVER=dummy) except in the X rows, which run on an Xvfb server of
this script's own. bench/c/measure.c runs each program and reads its wall
time, CPU time (user + system) and peak resident memory from wait4. The baselines are measured in the same run, since
machines differ: bench/c/reader.c (prints the text of every log line of the
same size's log script, gathered in one buffer and written at once),
bench/c/xlib_window.c and /bin/true; `reader ... stdio`, the floor of earlier
reports, does the same work writing each line through stdio, and the report
gives each work row's ratio to both. The work rows also check the
program's output, once, outside the timed runs.

--quick: 3 repeats, 10 start-up runs, rows at 10^5 statements (the growth
check from 25k) and shapes at 10^4 and 10^5, for checking a row fast.
--out: the folder for performance.md and images/; by default docs/ for a run of
every row, and nothing but the summary on standard output for a run of --rows.
--build: a release build tree, configured if missing; the three programs are
built in it first (unless --no-build), so that the report measures the tree.
--against: a release build tree of an older revision, built first too: every
program run of the rows is also run from it, in the same rounds, and the
report adds each row's time new ÷ old against the 1.15 bar, the growth of
both at every shape and the peak memory of both.
Needs cc, Xvfb and libx11-dev; the Lua column needs
lua5.4 and the plot matplotlib (`tools/deps.sh report` installs both).
"""
import argparse
import datetime
import importlib.util
import math
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from typing import Callable, NamedTuple, Optional

BENCH = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(BENCH)
sys.path.insert(0, BENCH)
import run  # noqa: E402  (compile_tools, measure: one measured run)
import language_server  # noqa: E402  (section_of: the server's section, kept)

MIB = run.MIB
LINE, SEMI, CORE = "line-interpreter", "semicolon-interpreter", "semicolon-interpreter-core"
GENERATOR = {LINE: "line/generate.py", SEMI: "semicolon/generate.py", CORE: "semicolon/generate.py",
             "lua5.4": "lua/generate.py"}
SCRIPT = {LINE: "prog.a", SEMI: "prog.s", CORE: "prog.s", "lua5.4": "prog.lua"}
SHORT = {LINE: "line", SEMI: "semi", CORE: "core"}
READER_MODE = {LINE: "line", SEMI: "semicolon", CORE: "semicolon"}
HAS_TIME_LINE = {LINE: True, SEMI: True, CORE: False}
HEADLESS = {LINE: {"SDL_VIDEODRIVER": "dummy"}, SEMI: {}, CORE: {}}
SHAPES = {
    LINE: ["log", "declare", "include", "call", "long-lines", "arith-declare", "call-repeat", "include-one"],
    SEMI: ["log", "declare", "plus-pair", "segment", "blank-word", "hash-word", "number", "declarations"],
    # The other shapes use keywords or comment rules of the full set only.
    CORE: ["log", "declare", "segment", "number", "declarations"],
}
SHAPE_ROWS = {"line-shapes": LINE, "semi-shapes": SEMI, "core-shapes": CORE}
PAUSE = 0.05  # seconds between runs, so that one run's aftermath does not land on the next
STEP_LIMIT = 1.2  # time per statement at the largest size over the one before
AGAINST_LIMIT = 1.15  # most time new ÷ old, beside an older build
AGAINST_SHORTEST = 0.02  # seconds: a shape this quick is start-up, which its own rows judge
WINDOW_CPU = 0.025
WINDOW_SCRIPT = ("use(canvas)\ncanvas.init-canvas(200, 200, Bench)\ncanvas.create-line(0, 0, 199, 199)\n"
                 "canvas.create-line(0, 199, 199, 0)\ncanvas.loop-window()\nend\n")
# (50, 50) lies on the first line, (50, 100) on neither
WINDOW_PIXELS = ["50", "50", "50", "100"]
THREE_LINES = {LINE: "_str a equ b\nlog(a)\nend\n", SEMI: "_str a equ b;\nLOG a;\nEND;\n",
               CORE: "_str a equ b;\nLOG a;\nEND;\n"}


def log_lines(n):
    return [f"message number {i:07d}" for i in range(n)]


@dataclass
class Work:
    id: str
    program: str
    shape: str
    work: str
    ratio: float  # most time over the reader's
    memory: Optional[tuple] = None  # (factor, MiB): peak <= factor * script + MiB
    expect: Callable = log_lines  # statements -> the output lines, time line aside
    statements: Callable = lambda n: n
    lua: Optional[str] = None
    growth: Optional[float] = None  # most time per statement at n over that at n / 4


@dataclass
class Startup:
    id: str
    program: str
    work: str
    baseline: str  # "xlib_window", "/bin/true" or "" (an absolute CPU limit)
    ratio: float


WORK_ROWS = [
    Work("line-log", LINE, "log", '`log("message number 0000123")`', 2.7, (1, 20), lua="print"),
    Work("line-declare", LINE, "arith-declare", "`_int vN equ N+2*3-4//5`", 5.3, (2, 20),
         expect=lambda n: [str(n - 1 + 6)], lua="assign"),
    Work("line-call", LINE, "call-repeat", "calls of a two-line body (3 statements each)", 1.7,
         expect=lambda n: ["in f", "again"] * (n // 3), statements=lambda n: n // 3 * 3, lua="call"),
    Work("line-include", LINE, "include-one", "`_include` of one two-line file", 3.8,
         expect=lambda n: ["included"] * n),
    Work("semi-log", SEMI, "log", '`LOG "message number 0000123";`', 1.5, (1, 12)),
    Work("core-log", CORE, "log", '`LOG "message number 0000123";`', 1.5, (1, 12)),
    Work("semi-declare", SEMI, "declarations", "`_str vN equ wN;`", 4.3, (2, 20),
         expect=lambda n: [f"w{n - 1}"], growth=1.15),
    Work("core-declare", CORE, "declarations", "`_str vN equ wN;`", 4.3, (2, 20),
         expect=lambda n: [f"w{n - 1}"], growth=1.15),
]
STARTUP_ROWS = [
    Startup("line-startup", LINE, "3-line script, no library, Xvfb", "xlib_window", 2.0),
    Startup("line-window", LINE, "a script that draws and shows its window, Xvfb", "", WINDOW_CPU),
    Startup("semi-startup", SEMI, "3-statement script", "/bin/true", 1.5),
    Startup("core-startup", CORE, "3-statement script", "/bin/true", 1.5),
]
ALL_IDS = [r.id for r in WORK_ROWS] + [r.id for r in STARTUP_ROWS] + ["shapes"]


@dataclass
class Context:
    build: str
    tools: dict
    scratch: str
    repeat: int
    startup_repeat: int
    size: int
    sizes: list
    timeout: int
    display: str = ""
    against: Optional[str] = None  # an older build whose programs run beside these
    notes: list = field(default_factory=list)
    load: list = field(default_factory=list)  # one-minute load average before and after


def program_path(ctx, name, build=None):
    if name == "lua5.4":
        return shutil.which("lua5.4")
    return os.path.join(build or ctx.build, name, name)


def with_old(ctx, contestant):
    """The contestant, and the same run of the older build's program when there is one."""
    if not ctx.against:
        return [contestant]
    name = os.path.basename(contestant.argv[0])
    old_argv = [program_path(ctx, name, ctx.against)] + contestant.argv[1:]
    return [contestant, Contestant("old " + contestant.name, old_argv, contestant.cwd, contestant.env)]


def environment(extra, drop=()):
    env = {k: v for k, v in os.environ.items() if k not in drop}
    env.update(extra)
    return env


def x_environment(ctx):
    return environment({"DISPLAY": ctx.display}, drop=("SDL_VIDEODRIVER", "WAYLAND_DISPLAY"))


def generate(kind, shape, n, folder):
    subprocess.run([sys.executable, os.path.join(BENCH, GENERATOR[kind]), shape, str(n), folder], check=True)
    return folder


def folder_bytes(folder):
    return sum(os.path.getsize(os.path.join(folder, f)) for f in os.listdir(folder))


@dataclass
class Contestant:
    """One command that the rounds of a row run again and again."""
    name: str
    argv: list
    cwd: str
    env: dict
    samples: list = field(default_factory=list)

    def failed(self):
        return next((s.status for s in self.samples if s.status != 0), None)

    def median(self, what):
        return statistics.median(getattr(s, what) for s in self.samples) if self.samples else math.nan

    def peak(self):
        return max((s.peak for s in self.samples), default=0)


def rounds(ctx, contestants, repeat, before=None, after=None):
    """Runs every contestant once per round, for repeat rounds, spaced out; a
    contestant that fails or times out is not run again. Every other round
    runs them in the reverse order, so that none always runs first or just
    after the same other one."""
    for i in range(repeat):
        for c in contestants if i % 2 == 0 else contestants[::-1]:
            if c.failed() is not None:
                continue
            extra = before(c) if before else None
            c.samples.append(run.measure(ctx.tools, c.argv, c.cwd, c.env, ctx.timeout))
            if after:
                after(c, extra)
            time.sleep(PAUSE)


def status_text(status):
    return "timed out" if status == -9 else f"exit status {status}"


def check_output(ctx, row, folder, n):
    """'' when one run prints what the script asks for, else what is wrong."""
    out_path = os.path.join(ctx.scratch, "check.out")
    with open(out_path, "w") as out:
        sample = run.measure(ctx.tools, [program_path(ctx, row.program), SCRIPT[row.program]], folder,
                             environment(HEADLESS[row.program]), ctx.timeout, stdout=out)
    if sample.status != 0:
        return status_text(sample.status)
    with open(out_path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    os.remove(out_path)
    if lines and lines[-1] == "":
        lines.pop()
    if HAS_TIME_LINE[row.program]:
        try:
            float(lines.pop())
        except (IndexError, ValueError):
            return "no time line"
    expected = row.expect(n)
    if lines == expected:
        return ""
    if len(lines) != len(expected):
        return f"{len(lines):,} output lines of {len(expected):,}"
    first = next(i for i, (a, b) in enumerate(zip(lines, expected)) if a != b)
    return f"output line {first + 1} differs"


def work_row(ctx, row):
    n = ctx.size
    folder = tempfile.mkdtemp(dir=ctx.scratch)
    script = generate(row.program, row.shape, n, os.path.join(folder, "script"))
    log = script if row.shape == "log" else generate(row.program, "log", n, os.path.join(folder, "log"))
    env = environment(HEADLESS[row.program])
    program = Contestant("program", [program_path(ctx, row.program), SCRIPT[row.program]], script, env)
    reader_argv = [ctx.tools["reader"], READER_MODE[row.program], SCRIPT[row.program]]
    readers = [Contestant("reader", reader_argv, log, env),
               Contestant("stdio reader", reader_argv + ["stdio"], log, env)]
    contestants = readers + with_old(ctx, program)
    if row.lua and program_path(ctx, "lua5.4"):
        lua_folder = generate("lua5.4", row.lua, n, os.path.join(folder, "lua"))
        contestants.append(Contestant("lua", ["lua5.4", "prog.lua"], lua_folder, env))
    small = n // 4
    if row.growth:
        small_folder = generate(row.program, row.shape, small, os.path.join(folder, "small"))
        contestants += with_old(ctx, Contestant("small", program.argv, small_folder, env))
    result = {"row": row, "n": n, "bytes": folder_bytes(script), "check": check_output(ctx, row, script, n),
              "small_n": small}
    rounds(ctx, contestants, ctx.repeat)
    result.update({c.name: c for c in contestants})
    shutil.rmtree(folder)
    return result


def startup_row(ctx, row):
    folder = tempfile.mkdtemp(dir=ctx.scratch)
    with open(os.path.join(folder, SCRIPT[row.program]), "w") as f:
        f.write(WINDOW_SCRIPT if row.id == "line-window" else THREE_LINES[row.program])
    env = x_environment(ctx) if row.program == LINE else environment({})
    program = Contestant("program", [program_path(ctx, row.program), SCRIPT[row.program]], folder, env)
    contestants = with_old(ctx, program)
    if row.baseline:
        argv = [ctx.tools["xlib_window"]] if row.baseline == "xlib_window" else [row.baseline]
        contestants.insert(0, Contestant("baseline", argv, folder, env))
    seen = []
    if row.id == "line-window":
        rounds(ctx, contestants, ctx.startup_repeat, before=lambda c: watch_window(ctx, env),
               after=lambda c, watcher: seen.append((c.name, window_seen(watcher))))
    else:
        rounds(ctx, contestants, ctx.startup_repeat)
    shutil.rmtree(folder)
    result = {"row": row, "seen": seen}
    result.update({c.name: c for c in contestants})
    return result


def watch_window(ctx, env):
    watcher = subprocess.Popen([ctx.tools["window_check"]] + WINDOW_PIXELS + ["10000"], env=env,
                               stdout=subprocess.PIPE, text=True)
    if watcher.stdout.readline().strip() != "ready":
        sys.exit("window_check could not watch the display")
    return watcher


def window_seen(watcher):
    try:
        seen = watcher.communicate(timeout=15)[0].strip()
    except subprocess.TimeoutExpired:
        watcher.kill()
        seen = watcher.communicate()[0].strip() or "none"
    return seen


class Shapes(NamedTuple):
    rows: list
    sizes: list
    bases: dict  # program: Contestant of its 3-line script
    programs: list


def shape_rows(ctx, programs):
    """One row per program, shape and size, and each program's start-up base."""
    rows, bases = [], {}
    for name in programs:
        folder = tempfile.mkdtemp(dir=ctx.scratch)
        with open(os.path.join(folder, SCRIPT[name]), "w") as f:
            f.write(THREE_LINES[name])
        base = Contestant(name, [program_path(ctx, name), SCRIPT[name]], folder, environment(HEADLESS[name]))
        rounds(ctx, [base], ctx.startup_repeat)
        bases[name] = base
        shutil.rmtree(folder)
        for shape in SHAPES[name]:
            # The sizes of a shape run in the same rounds, so that a change
            # in the machine's speed between them does not pass for growth.
            folders = [generate(name, shape, size, tempfile.mkdtemp(dir=ctx.scratch)) for size in ctx.sizes]
            runs = [with_old(ctx, Contestant("run", base.argv, folder, base.env)) for folder in folders]
            rounds(ctx, [c for pair in runs for c in pair], ctx.repeat)
            for size, folder, pair in zip(ctx.sizes, folders, runs):
                rows.append({"program": name, "shape": shape, "size": size, "bytes": folder_bytes(folder)}
                            | {c.name: c for c in pair})
                shutil.rmtree(folder)
                progress(f"{name} {shape} {size}: {pair[0].median('wall'):.3f} s")
    return rows, bases


def progress(text):
    print(text, file=sys.stderr, flush=True)


def start_xvfb():
    """An Xvfb server on a free display, and that display's name."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as ready:
        number = ready.readline().strip()  # written once the server accepts clients
    if not number:
        server.kill()
        sys.exit("Xvfb did not start")
    return server, ":" + number


# Judging: every judge returns the cells of its row and whether all its targets are met.

def mib(n):
    return f"{n / MIB:.1f}"


def verdict(met):
    return "met" if met else "**missed**"


def judge_work(r):
    row, program, reader = r["row"], r["program"], r["reader"]
    failure = program.failed()
    statements = row.statements(r["n"])
    checks, met = [], failure is None and not r["check"]
    checks.append(status_text(failure) if failure is not None else r["check"] or "output complete")
    if reader.failed() is not None:
        checks.append(f"reader: {status_text(reader.failed())}")
        met = False
    ratio = program.median("wall") / reader.median("wall")
    met = met and ratio <= row.ratio
    memory = ""
    if row.memory:
        factor, extra = row.memory
        limit = factor * r["bytes"] + extra * MIB
        memory = f"≤ {mib(limit)} ({'' if factor == 1 else f'{factor} × '}script + {extra})"
        met = met and program.peak() <= limit
    if row.growth:
        small = r["small_n"]
        step = (program.median("wall") / r["n"]) / (r["small"].median("wall") / small)
        checks.append(f"µs/statement {r['n']:,} ÷ {small:,}: {step:.2f} (≤ {row.growth})")
        met = met and r["small"].failed() is None and step <= row.growth
    return [row.id, f"{row.work}, {statements:,} statements", f"{program.median('wall'):.3f} s",
            f"reader {reader.median('wall') * 1000:.1f} ms", f"{ratio:.2f}", f"≤ {row.ratio}",
            mib(program.peak()), memory, "; ".join(checks)], met


def judge_startup(r):
    row, program = r["row"], r["program"]
    failure = program.failed()
    cpu = program.median("cpu")
    checks = [status_text(failure)] if failure is not None else []
    met = failure is None
    if row.baseline:
        base = r["baseline"].median("cpu")
        name = "Xlib window" if row.baseline == "xlib_window" else row.baseline
        ratio = cpu / base
        cells = [f"{name} {base * 1000:.2f} ms", f"{ratio:.2f}", f"≤ {row.ratio}"]
        met = met and ratio <= row.ratio
    else:
        seen = [what for name, what in r["seen"] if name == "program"]
        drawn = seen.count("drawn")
        checks.append(f"mapped and drawn in {drawn} of {len(seen)} runs")
        cells = ["", "", f"≤ {row.ratio * 1000:.0f} ms"]
        met = met and drawn == len(seen) and cpu <= row.ratio
    return [row.id, row.work, f"{cpu * 1000:.2f} ms CPU ({program.median('wall') * 1000:.1f} ms wall)"] + cells + [
        mib(program.peak()), "", "; ".join(checks)], met


def step_ratio(rows, r, run="run"):
    """Time per statement at this size over that at the next smaller one."""
    smaller = [p for p in rows if p["program"] == r["program"] and p["shape"] == r["shape"]
               and p["size"] < r["size"]]
    if not smaller or r[run].failed() is not None:
        return None
    prev = max(smaller, key=lambda p: p["size"])
    if prev[run].failed() is not None:
        return None
    return (r[run].median("wall") / r["size"]) / (prev[run].median("wall") / prev["size"])


def judge_shapes(rows, sizes):
    top = [r for r in rows if r["size"] == max(sizes)]
    steps = [(step_ratio(rows, r), r) for r in top]
    over = [f"{SHORT[r['program']]} {r['shape']}" for s, r in steps if s is None or s > STEP_LIMIT]
    worst, worst_row = max(((s, r) for s, r in steps if s is not None), key=lambda p: p[0],
                           default=(math.nan, None))
    checks = f"{len(top) - len(over)} of {len(top)} shapes within" + (f"; over: {', '.join(over)}" if over else "")
    where = f" ({SHORT[worst_row['program']]} {worst_row['shape']})" if worst_row else ""
    return ["shapes", f"every shape of `bench/`, µs/statement at {max(sizes):,} ÷ at the size before",
            f"worst {worst:.2f}{where}", "", "", f"≤ {STEP_LIMIT}", "", "", checks], not over


def growth(rows, r, bases):
    """The exponent k of (time - start-up) ~ size^k from the next smaller size to this one."""
    smaller = [p for p in rows if p["program"] == r["program"] and p["shape"] == r["shape"]
               and p["size"] < r["size"]]
    if not smaller:
        return ""
    prev = max(smaller, key=lambda p: p["size"])
    base = bases[r["program"]].median("wall")
    work, prev_work = r["run"].median("wall") - base, prev["run"].median("wall") - base
    if not work > 0 or not prev_work > 0:
        return ""
    return f"{math.log(work / prev_work) / math.log(r['size'] / prev['size']):.2f}"


def plot(rows, programs, path):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, axes = plt.subplots(1, len(programs), figsize=(5.5 * len(programs), 5), sharey=True, squeeze=False)
    sizes = sorted({r["size"] for r in rows})
    for axis, name in zip(axes[0], programs):
        for shape in SHAPES[name]:
            points = sorted((r["size"], r["run"].median("wall")) for r in rows
                            if r["program"] == name and r["shape"] == shape and r["run"].failed() is None)
            if points:
                axis.plot(*zip(*points), marker="o", label=shape)
        slowest = max(r["run"].median("wall") for r in rows if r["program"] == name and r["size"] == sizes[0])
        axis.plot(sizes, [slowest * s / sizes[0] for s in sizes], "k--", linewidth=0.8, label="linear")
        axis.set_xscale("log")
        axis.set_yscale("log")
        axis.set_title(name)
        axis.set_xlabel("statements")
        axis.grid(True, which="both", linewidth=0.3)
        axis.legend(fontsize="small")
    axes[0][0].set_ylabel("wall time, seconds (median)")
    fig.tight_layout()
    os.makedirs(os.path.dirname(path), exist_ok=True)
    fig.savefig(path, dpi=100)
    plt.close(fig)


def machine():
    model = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo") as f:
            model = next(line.split(":", 1)[1].strip() for line in f if line.startswith("model name"))
    except (OSError, StopIteration):
        pass
    return f"{model}, {os.cpu_count()} logical CPUs"


def revision(tree=ROOT):
    def git(*args):
        return subprocess.run(["git", "-C", tree] + list(args), capture_output=True, text=True).stdout

    head = git("rev-parse", "--short", "HEAD").strip() or "unknown"
    # Python's byte-code caches are no change to the tree.
    dirty = [line for line in git("status", "--porcelain").splitlines() if "__pycache__" not in line]
    return head + ("+changes" if dirty else "")


TARGET_HEAD = ["row", "work", "measured", "baseline", "ratio", "target", "peak MiB", "memory target",
               "checks", "result"]


def table(head, lines):
    aligns = ["---:" if h in ("statements", "peak MiB", "ratio") or h.endswith(" s") or "MiB" in h
              or "µs" in h or "÷" in h or h.endswith(" ms") or h == "growth" else "---" for h in head]
    out = ["| " + " | ".join(head) + " |", "|" + "|".join(aligns) + "|"]
    out += ["| " + " | ".join(str(c) for c in line) + " |" for line in lines]
    return out


def targets_section(work, startup, shapes):
    judged = [judge_work(r) for r in work] + [judge_startup(r) for r in startup]
    if shapes:
        judged.append(judge_shapes(shapes.rows, shapes.sizes))
    lines = [cells + [verdict(met)] for cells, met in judged]
    met = sum(1 for _, m in judged if m)
    return ["## Targets", "", f"{met} of {len(judged)} rows meet their targets.", ""] + table(TARGET_HEAD, lines)


def floor_section(work):
    lines = []
    for r in work:
        program, reader, stdio = (r[name].median("wall") for name in ("program", "reader", "stdio reader"))
        lines.append([r["row"].id, f"{reader * 1000:.1f}", f"{stdio * 1000:.1f}", f"{program / reader:.2f}",
                      f"{program / stdio:.2f}", f"≤ {r['row'].ratio}"])
    if not lines:
        return []
    return ["## The floor", "",
            "The reader that the work rows are measured against gathers its output in one buffer and writes "
            "it at once; the floor of earlier reports (`bench/c/reader.c` with `stdio`) does the same work but "
            "writes each line through stdio. Each row's ratio to both, measured in the same rounds; the targets are "
            "ratios to the one-buffer reader, those that revision 199ccee reached on this machine:", ""] + table(
        ["row", "reader ms", "stdio reader ms", "ratio", "ratio to stdio reader", "target"], lines) + [""]


def old_cells(new, old, what="wall", shortest=0.0):
    """The cells of one comparison: new, old and new ÷ old, and whether it is within the bar."""
    if new.failed() is not None or old.failed() is not None:
        return ["failed" if new.failed() is not None else "", "failed" if old.failed() is not None else "",
                "", ""], False
    n, o = new.median(what), old.median(what)
    unit = (lambda t: f"{t * 1000:.2f} ms") if what == "cpu" else (lambda t: f"{t:.3f} s")
    if max(n, o) < shortest:
        return [unit(n), unit(o), f"{n / o:.2f}", f"not judged: under {shortest * 1000:.0f} ms"], True
    return [unit(n), unit(o), f"{n / o:.2f}", f"≤ {AGAINST_LIMIT}"], n / o <= AGAINST_LIMIT


def against_rows(work, startup):
    """The work and start-up rows beside the older build's: table lines and whether each is met."""
    judged = []
    for r in work + startup:
        row = r["row"]
        what = "wall" if r in work else "cpu"
        cells, met = old_cells(r["program"], r["old program"], what)
        memory = getattr(row, "memory", None)
        peaks = f"{mib(r['program'].peak())} / {mib(r['old program'].peak())}"
        if memory:
            peaks += f" (≤ {mib(memory[0] * r['bytes'] + memory[1] * MIB)})"
            met = met and r["program"].peak() <= memory[0] * r["bytes"] + memory[1] * MIB
        growths = ""
        if getattr(row, "growth", None):
            steps = [(r[f"{old}program"].median("wall") / r["n"]) / (r[f"{old}small"].median("wall") / r["small_n"])
                     for old in ("", "old ")]
            growths = f"{steps[0]:.2f} / {steps[1]:.2f} (≤ {row.growth})"
            met = met and steps[0] <= row.growth
        judged.append(([row.id, "wall time" if what == "wall" else "CPU time"] + cells + [peaks, growths], met))
    return judged


def against_shapes(shapes):
    """Every shape at the largest size beside the older build's: table lines and whether each is met."""
    judged = []
    for r in (r for r in shapes.rows if r["size"] == max(shapes.sizes)):
        cells, met = old_cells(r["run"], r["old run"], shortest=AGAINST_SHORTEST)
        steps = [step_ratio(shapes.rows, r, run) for run in ("run", "old run")]
        met = met and steps[0] is not None and steps[0] <= STEP_LIMIT
        judged.append(([SHORT[r["program"]], r["shape"]] + cells + [
            " / ".join("" if step is None else f"{step:.2f}" for step in steps), f"≤ {STEP_LIMIT}",
            f"{mib(r['run'].peak())} / {mib(r['old run'].peak())}"], met))
    return judged


def against_section(ctx, work, startup, shapes):
    """Every row's time against the older build's, run in the same rounds."""
    rows = against_rows(work, startup)
    shape_rows = against_shapes(shapes) if shapes else []
    missed = sum(1 for _, met in rows + shape_rows if not met)
    out = ["## Against the older build", "",
           f"Every row's program run beside that of `{ctx.against}` (revision "
           f"{revision(cache_value(ctx.against, 'CMAKE_HOME_DIRECTORY'))}), in the same rounds: "
           "median time new ÷ old (start-up rows: CPU time), peak memory new / old and, for the rows that "
           "check it, µs/statement at n over at n ÷ 4, new / old. A row is met when it is within the bar "
           "and its own memory and growth targets.", "",
           f"{len(rows) + len(shape_rows) - missed} of {len(rows) + len(shape_rows)} comparisons are met.", ""]
    out += table(["row", "measured", "new", "old", "new ÷ old", "bar", "peak MiB new / old",
                  "growth new / old", "result"], [cells + [verdict(met)] for cells, met in rows]) + [""]
    if shape_rows:
        out += [f"Shapes at {max(shapes.sizes):,} statements; ÷ previous is µs/statement over that at the size "
                "before.", ""]
        out += table(["program", "shape", "new", "old", "new ÷ old", "bar", "÷ previous new / old", "growth bar",
                      "peak MiB new / old", "result"], [cells + [verdict(met)] for cells, met in shape_rows]) + [""]
    return out


def lua_section(work):
    lines = []
    for r in work:
        if "lua" not in r:
            continue
        program, lua = r["program"], r["lua"]
        line_s, lua_s = program.median("wall"), lua.median("wall")
        lines.append([f"{r['row'].work} (`{r['row'].id}`)", f"{r['row'].statements(r['n']):,}",
                      f"{line_s:.3f}", f"{lua_s:.3f}" if lua.failed() is None else status_text(lua.failed()),
                      f"{line_s / lua_s:.2f}", mib(program.peak()), mib(lua.peak())])
    if not lines:
        return []
    return ["## Beside lua5.4", "",
            "Debian's `lua5.4` runs the same work from one script (`bench/lua/generate.py`): `print` "
            "lines, global assignments `vN = N+2*3-4//5`, and the same number of calls of a function of "
            "two `print` lines. Lua compiles the whole chunk before it runs it, as the interpreters lex "
            "the whole script.", ""] + table(
        ["work", "statements", "line-interpreter s", "lua5.4 s", "line ÷ lua", "line peak MiB", "lua peak MiB"],
        lines) + [""]


def shapes_section(rows, bases, programs, image):
    out = ["## Time and memory by script shape", "",
           "Every shape of `bench/line/generate.py` and `bench/semicolon/generate.py` at every size, "
           "headless. ÷ previous is the time per statement over that at the size before "
           f"(at most {STEP_LIMIT} at the largest size: 'slower' marks a miss). Growth is the exponent k "
           "in (time - start-up) ~ statements^k from the size before: 1.00 is linear. Memory is flagged "
           "'over' beyond 2.5 times the script plus 20 MiB. At 10,000 statements most runs are mostly "
           "start-up, whose wall time (the 3-line script) is:", ""]
    out += table(["program", "start-up ms", "peak MiB"],
                 [[f"`{n}`", f"{bases[n].median('wall') * 1000:.1f}", mib(bases[n].peak())] for n in programs])
    out += ["", f"![Time against statements, log-log]({image})", ""]
    top = max(r["size"] for r in rows)
    for name in programs:
        lines = []
        for r in (r for r in rows if r["program"] == name):
            c, step = r["run"], step_ratio(rows, r)
            flags = [status_text(c.failed())] if c.failed() is not None else []
            flags += ["over"] if c.peak() > 2.5 * r["bytes"] + 20 * MIB else []
            flags += ["slower"] if r["size"] == top and step is not None and step > STEP_LIMIT else []
            lines.append([r["shape"], f"{r['size']:,}", mib(r["bytes"]), f"{c.median('wall'):.3f}",
                          f"{c.median('wall') / r['size'] * 1e6:.3f}", "" if step is None else f"{step:.2f}",
                          growth(rows, r, bases), mib(c.peak()), " ".join(flags)])
        out += [f"### `{name}`", ""] + table(
            ["shape", "statements", "script MiB", "time s", "µs/statement", "÷ previous", "growth",
             "peak MiB", ""], lines) + [""]
    return out


def markdown(ctx, args, work, startup, shapes, image):
    build_type = cache_value(ctx.build, "CMAKE_BUILD_TYPE") or "unknown"
    out = ["# Performance", "",
           f"Measured by `{' '.join(['bench/report.py'] + sys.argv[1:])}` on {machine()}, on "
           f"{datetime.date.today().isoformat()}, from the {build_type} build of revision {revision()}. "
           f"Every time is the median of {ctx.repeat} spaced runs (start-up: {ctx.startup_repeat} runs), "
           "each program's runs interleaved with its baseline's and the sizes of each shape with one another, "
           "standard output to /dev/null; peak memory "
           "is the largest peak resident set of the runs. `line-interpreter` runs headless "
           "(`SDL_VIDEODRIVER=dummy`) except in the rows that say Xvfb, which run on an Xvfb server of the "
           "report's own. Start-up rows count CPU time (user + system) of the program alone. Other work on "
           "the machine moves the times: the one-minute load average was "
           f"{' before and '.join(f'{x:.1f}' for x in ctx.load)} after.", "",
           "The targets are ratios to baselines measured in the same run: `bench/c/reader.c` (`cc -O2`; "
           "reads the whole log script of the row's size and prints the text of each `log(\"...\")` or "
           "`LOG \"...\";`, gathered in one buffer and written at once), `bench/c/xlib_window.c` (opens one "
           "window and waits until it is mapped) and `/bin/true`. Every work row first checks the program's "
           "whole output once.", ""]
    out += [n for n in ctx.notes] + ([""] if ctx.notes else [])
    out += targets_section(work, startup, shapes) + [""]
    out += floor_section(work)
    out += against_section(ctx, work, startup, shapes) if ctx.against else []
    out += lua_section(work)
    if shapes:
        out += shapes_section(shapes.rows, shapes.bases, shapes.programs, image)
    out += ["Run one row: `python3 bench/report.py --rows line-log --quick --out /tmp/perf` "
            "(`--help` lists the rows).", ""]
    return "\n".join(out)


def cache_value(build, key):
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            return next((line.split("=", 1)[1].strip() for line in f if line.startswith(key + ":")), "")
    except OSError:
        return ""


def needed_programs(ids):
    """The programs that the rows measure, in build order."""
    wanted = {r.program for r in WORK_ROWS + STARTUP_ROWS if r.id in ids}
    wanted |= {p for i, p in SHAPE_ROWS.items() if i in ids or "shapes" in ids}
    return [p for p in (LINE, SEMI, CORE) if p in wanted]


def build_programs(build, programs):
    if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release"], check=True,
                       stdout=subprocess.DEVNULL)
    if cache_value(build, "CMAKE_BUILD_TYPE") != "Release":
        progress(f"warning: {build} is not a Release build")
    done = subprocess.run(["cmake", "--build", build, "--target"] + programs, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"building the programs in {build} failed:\n{done.stdout[-3000:]}{done.stderr[-2000:]}")


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rows", default=",".join(ALL_IDS))
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--out")
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--against")
    parser.add_argument("--no-build", action="store_true")
    parser.add_argument("--repeat", type=int)
    parser.add_argument("--startup-repeat", type=int)
    parser.add_argument("--size", type=int)
    parser.add_argument("--sizes")
    parser.add_argument("--timeout", type=int, default=300)
    args = parser.parse_args()
    ids = args.rows.split(",")
    unknown = [i for i in ids if i not in ALL_IDS + list(SHAPE_ROWS)]
    if unknown:
        parser.error(f"unknown rows {','.join(unknown)}; the rows are {','.join(ALL_IDS + list(SHAPE_ROWS))}")
    args.ids = ids
    if args.out is None and set(ALL_IDS) <= set(ids):
        args.out = os.path.join(ROOT, "docs")
    quick = args.quick
    args.repeat = args.repeat or (3 if quick else 5)
    args.startup_repeat = args.startup_repeat or (10 if quick else 30)
    args.size = args.size or (100_000 if quick else 1_000_000)
    args.sizes = [int(s) for s in (args.sizes or ("10000,100000" if quick else "10000,100000,1000000")).split(",")]
    return args


def measure_all(ctx, args):
    work = []
    for row in (r for r in WORK_ROWS if r.id in args.ids):
        progress(f"{row.id}: {ctx.size:,} statements")
        work.append(work_row(ctx, row))
    startup = []
    x_rows = [r for r in STARTUP_ROWS if r.id in args.ids]
    server = None
    if any(r.program == LINE for r in x_rows):
        server, ctx.display = start_xvfb()
    try:
        for row in x_rows:
            progress(f"{row.id}")
            startup.append(startup_row(ctx, row))
    finally:
        if server:
            server.terminate()
            server.wait()
    programs = [p for p in (LINE, SEMI, CORE)
                if "shapes" in args.ids or any(SHAPE_ROWS.get(i) == p for i in args.ids)]
    shapes = None
    if programs:
        rows, bases = shape_rows(ctx, programs)
        shapes = Shapes(rows, ctx.sizes, bases, programs)
    return work, startup, shapes


def need_matplotlib():
    """Debian's python3-matplotlib serves Debian's python3 only: another python3
    first on PATH hands the run over to it, before anything is measured."""
    if importlib.util.find_spec("matplotlib") is None:
        debian = "/usr/bin/python3"
        if os.path.realpath(sys.executable) != os.path.realpath(debian) and os.path.exists(debian):
            os.execv(debian, [debian] + sys.argv)
        sys.exit("the plot needs matplotlib: tools/deps.sh report installs python3-matplotlib")


def main():
    args = parse_args()
    if args.out and ("shapes" in args.ids or set(SHAPE_ROWS) & set(args.ids)):
        need_matplotlib()
    build = os.path.abspath(args.build)
    against = args.against and os.path.abspath(args.against)
    if not args.no_build:
        for tree in filter(None, (build, against)):
            build_programs(tree, needed_programs(args.ids))
    with tempfile.TemporaryDirectory(prefix="bench-") as scratch:
        ctx = Context(build, run.compile_tools(os.path.join(build, "bench-tools")), scratch, args.repeat,
                      args.startup_repeat, args.size, args.sizes, args.timeout, against=against)
        if not program_path(ctx, "lua5.4"):
            ctx.notes.append("lua5.4 is not installed (`tools/deps.sh report`): no Lua rows.")
        ctx.load.append(os.getloadavg()[0])
        work, startup, shapes = measure_all(ctx, args)
        ctx.load.append(os.getloadavg()[0])
        image = "images/performance.png"
        text = markdown(ctx, args, work, startup, shapes, image)
        if args.out:
            os.makedirs(args.out, exist_ok=True)
            if shapes:
                plot(shapes.rows, shapes.programs, os.path.join(args.out, image))
            report = os.path.join(args.out, "performance.md")
            kept = language_server.section_of(report)  # bench/language_server.py writes it
            with open(report, "w") as f:
                f.write(text + "\n" + ("\n" + kept if kept else ""))
            progress(f"wrote {os.path.join(args.out, 'performance.md')}")
    print("\n".join(targets_section(work, startup, shapes) + [""] + floor_section(work)
                     + (against_section(ctx, work, startup, shapes) if against else [])))


if __name__ == "__main__":
    main()
