#!/usr/bin/env python3
"""Measures the three interpreters and writes docs/performance.md and its plot.

usage: report.py [--build build/release] [--sizes 10000,100000,1000000]
                 [--repeat 3] [--startup-repeat 20]

Every script shape of bench/line/generate.py and bench/semicolon/generate.py
runs at every size (best time of the repeats, largest peak memory, measured
by run.py), line-interpreter headless (SDL_VIDEODRIVER=dummy). The start-up
cost is the best time of a one-statement script; line-interpreter's is
measured both with its window, on an Xvfb server of its own, and headless.
Needs a release build, GNU time, Xvfb and matplotlib
(`tools/deps.sh report` installs python3-matplotlib).
"""
import argparse
import math
import os
import platform
import subprocess
import sys
import tempfile

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

BENCH = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(BENCH)
sys.path.insert(0, BENCH)
import run  # noqa: E402  (run_once: one measured run)

MIB = 1024 * 1024
HEADLESS = {"SDL_VIDEODRIVER": "dummy"}

# program, generator, script name, shapes, environment
PROGRAMS = [
    ("line-interpreter", "line/generate.py", "prog.a",
     ["log", "declare", "include", "call", "long-lines"], HEADLESS),
    ("semicolon-interpreter", "semicolon/generate.py", "prog.s",
     ["log", "declare", "plus-pair", "segment", "blank-word", "hash-word", "number"], {}),
    # The other shapes use keywords or comment rules of the full set only.
    ("semicolon-interpreter-core", "semicolon/generate.py", "prog.s",
     ["log", "declare", "segment", "number"], {}),
]
ONE_STATEMENT = {"prog.a": "end\n", "prog.s": "END;\n"}
WINDOW = "with its window (Xvfb)"


def program_path(build, name):
    return os.path.join(build, name, name)


def environment(extra, drop=()):
    env = {k: v for k, v in os.environ.items() if k not in drop}
    env.update(extra)
    return env


def measure(program, script, work, env, repeat):
    runs = [run.run_once(program, script, work, env) for _ in range(repeat)]
    return min(t for t, _ in runs), max(m for _, m in runs)


def shape_rows(build, sizes, repeat):
    """One row per program, shape and size."""
    rows = []
    for name, generator, script, shapes, extra in PROGRAMS:
        env = environment(extra)
        for shape in shapes:
            for size in sizes:
                with tempfile.TemporaryDirectory() as work:
                    subprocess.run([sys.executable, os.path.join(BENCH, generator), shape, str(size), work],
                                   check=True)
                    script_bytes = os.path.getsize(os.path.join(work, script))
                    best, peak = measure(program_path(build, name), script, work, env, repeat)
                rows.append({"program": name, "shape": shape, "size": size, "bytes": script_bytes,
                             "time": best, "peak": peak})
                print(f"{name} {shape} {size}: {best:.3f} s, {peak / MIB:.1f} MiB", file=sys.stderr, flush=True)
    return rows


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


def startup_rows(build, repeat):
    server, display = start_xvfb()
    try:
        cases = [("line-interpreter", WINDOW,
                  environment({"DISPLAY": display}, drop=("SDL_VIDEODRIVER", "WAYLAND_DISPLAY")))]
        cases += [(name, "headless (SDL_VIDEODRIVER=dummy)" if extra else "console", environment(extra))
                  for name, _, _, _, extra in PROGRAMS]
        rows = []
        for name, how, env in cases:
            script = "prog.a" if name == "line-interpreter" else "prog.s"
            with tempfile.TemporaryDirectory() as work:
                with open(os.path.join(work, script), "w") as f:
                    f.write(ONE_STATEMENT[script])
                best, peak = measure(program_path(build, name), script, work, env, repeat)
            rows.append({"program": name, "how": how, "time": best, "peak": peak})
        return rows
    finally:
        server.terminate()
        server.wait()


def growth(rows, row, startup):
    """The exponent k of (time - start-up) ~ size^k from the next smaller size to this one."""
    smaller = [r for r in rows if r["program"] == row["program"] and r["shape"] == row["shape"]
               and r["size"] < row["size"]]
    if not smaller:
        return ""
    prev = max(smaller, key=lambda r: r["size"])
    base = next(r["time"] for r in startup if r["program"] == row["program"] and r["how"] != WINDOW)
    work, prev_work = row["time"] - base, prev["time"] - base
    if work <= 0 or prev_work <= 0:
        return ""
    return f"{math.log(work / prev_work) / math.log(row['size'] / prev['size']):.2f}"


def plot(rows, path):
    fig, axes = plt.subplots(1, len(PROGRAMS), figsize=(5 * len(PROGRAMS), 4.5), sharey=True)
    for axis, (name, _, _, shapes, _) in zip(axes, PROGRAMS):
        for shape in shapes:
            points = sorted((r["size"], r["time"]) for r in rows if r["program"] == name and r["shape"] == shape)
            axis.plot(*zip(*points), marker="o", label=shape)
        sizes = sorted({r["size"] for r in rows})
        slowest = max(r["time"] for r in rows if r["program"] == name and r["size"] == sizes[0])
        axis.plot(sizes, [slowest * s / sizes[0] for s in sizes], "k--", linewidth=0.8, label="linear")
        axis.set_xscale("log")
        axis.set_yscale("log")
        axis.set_title(name)
        axis.set_xlabel("statements")
        axis.grid(True, which="both", linewidth=0.3)
        axis.legend(fontsize="small")
    axes[0].set_ylabel("wall time, seconds")
    fig.tight_layout()
    fig.savefig(path, dpi=100)


def machine():
    model = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo") as f:
            model = next(line.split(":", 1)[1].strip() for line in f if line.startswith("model name"))
    except (OSError, StopIteration):
        pass
    return f"{model}, {os.cpu_count()} logical CPUs"


def markdown(rows, startup, image, args):
    revision = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"], capture_output=True,
                              text=True).stdout.strip()
    out = ["# Performance", "",
           f"Measured by `bench/report.py` on {machine()}, from the release build of revision {revision}: "
           f"the best wall time of {args.repeat} runs and the largest peak resident memory (GNU time), "
           "standard output to /dev/null. The script shapes are described in `bench/line/generate.py` and "
           "`bench/semicolon/generate.py`; `line-interpreter` runs headless. Memory is flagged when it "
           "exceeds 2.5 times the script plus 20 MiB.", "",
           "## Start-up", "",
           "A one-statement script (`end`, `END;`).", "",
           "| program | how | time ms | peak MiB |", "|---|---|---:|---:|"]
    for r in startup:
        out.append(f"| `{r['program']}` | {r['how']} | {r['time'] * 1000:.1f} | {r['peak'] / MIB:.1f} |")
    out += ["", "## Time and memory by script shape", "",
            "Growth is the exponent k in (time - start-up) ~ statements^k from the next smaller size: "
            "1.00 is linear. At 10,000 statements most runs are mostly start-up.", "",
            f"![Time against statements, log-log]({image})", ""]
    for name, _, _, shapes, _ in PROGRAMS:
        out += [f"### `{name}`", "",
                "| shape | statements | script MiB | time s | µs/statement | growth | peak MiB | |",
                "|---|---:|---:|---:|---:|---:|---:|---|"]
        for r in (r for r in rows if r["program"] == name):
            over = "over" if r["peak"] > 2.5 * r["bytes"] + 20 * MIB else ""
            out.append(f"| {r['shape']} | {r['size']:,} | {r['bytes'] / MIB:.1f} | {r['time']:.3f} | "
                       f"{r['time'] / r['size'] * 1e6:.2f} | {growth(rows, r, startup)} | {r['peak'] / MIB:.1f} | {over} |")
        out.append("")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--sizes", default="10000,100000,1000000")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--startup-repeat", type=int, default=20)
    args = parser.parse_args()
    if not os.path.exists(run.GNU_TIME):
        sys.exit(f"{run.GNU_TIME} is missing: install Debian's time package")
    build = os.path.abspath(args.build)
    sizes = [int(s) for s in args.sizes.split(",")]
    startup = startup_rows(build, args.startup_repeat)
    rows = shape_rows(build, sizes, args.repeat)
    image = "images/performance.png"
    plot(rows, os.path.join(ROOT, "docs", image))
    with open(os.path.join(ROOT, "docs", "performance.md"), "w") as f:
        f.write(markdown(rows, startup, image, args) + "\n")


if __name__ == "__main__":
    main()
