#!/usr/bin/env python3
"""Times an interpreter on generated scripts and reports its peak memory.

usage: run.py --program PATH --generator GENERATE.PY --script NAME
              --shapes A,B,... [--sizes 10000,100000,1000000] [--repeat 5]
              [--env NAME=VALUE ...]

For every shape and size it runs `GENERATE.PY SHAPE SIZE DIR`, then the
program on DIR/NAME (in DIR, output to /dev/null) and prints one row: the
script's size, the median wall time of the runs, the time per statement, the
peak resident memory, and the memory target 2.5 x script + 20 MiB.

As a module it holds what bench/report.py measures with: the C tools of
bench/c compiled with `cc -O2`, and one measured run of a command.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from typing import NamedTuple

MIB = 1024 * 1024
BENCH = os.path.dirname(os.path.abspath(__file__))
# tool name: does it talk to an X server
TOOLS = {"measure": False, "reader": False, "xlib_window": True, "window_check": True}


class Sample(NamedTuple):
    status: int  # exit status, or minus the signal that ended the run
    wall: float  # seconds
    cpu: float  # user + system seconds of the child alone
    peak: int  # bytes of peak resident memory


def compile_tools(folder):
    """Compiles the tools of bench/c into folder; returns their paths by name."""
    os.makedirs(folder, exist_ok=True)
    paths = {}
    for name, x11 in TOOLS.items():
        source, binary = os.path.join(BENCH, "c", name + ".c"), os.path.join(folder, name)
        if not os.path.exists(binary) or os.path.getmtime(binary) < os.path.getmtime(source):
            subprocess.run(["cc", "-O2", "-Wall", "-o", binary, source] + (["-lX11"] if x11 else []), check=True)
        paths[name] = binary
    return paths


def measure(tools, argv, cwd, env, timeout=300, stdout=subprocess.DEVNULL):
    """One run of argv under the measure tool, which forks it from a small
    process, so that its peak and CPU time count the program alone."""
    with tempfile.NamedTemporaryFile("r", suffix=".cost") as report:
        subprocess.run([tools["measure"], report.name, str(timeout)] + argv, cwd=cwd, env=env,
                       stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.DEVNULL, check=True)
        status, wall, user, system, peak_kib = report.read().split()
    return Sample(int(status), float(wall), float(user) + float(system), int(peak_kib) * 1024)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--generator", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--shapes", required=True)
    parser.add_argument("--sizes", default="10000,100000,1000000")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--env", action="append", default=[])
    args = parser.parse_args()
    env = dict(os.environ)
    for item in args.env:
        key, _, value = item.partition("=")
        env[key] = value
    program = os.path.abspath(args.program)
    print(f"{'shape':<14} {'size':>9} {'script MiB':>10} {'time s':>8} {'us/stmt':>8} "
          f"{'peak MiB':>9} {'target MiB':>10}")
    with tempfile.TemporaryDirectory() as scratch:
        tools = compile_tools(scratch)
        for shape in args.shapes.split(","):
            for size in (int(s) for s in args.sizes.split(",")):
                work = os.path.join(scratch, f"{shape}-{size}")
                subprocess.run([sys.executable, args.generator, shape, str(size), work], check=True)
                script_bytes = os.path.getsize(os.path.join(work, args.script))
                runs = []
                for _ in range(args.repeat):
                    runs.append(measure(tools, [program, args.script], work, env))
                    time.sleep(0.05)
                if any(r.status != 0 for r in runs):
                    sys.exit(f"{program} {shape} {size} exited {runs[-1].status}")
                best = statistics.median(r.wall for r in runs)
                peak = max(r.peak for r in runs)
                target = 2.5 * script_bytes + 20 * MIB
                flag = "" if peak <= target else "  over"
                print(f"{shape:<14} {size:>9} {script_bytes / MIB:>10.1f} {best:>8.3f} {best / size * 1e6:>8.3f} "
                      f"{peak / MIB:>9.1f} {target / MIB:>10.1f}{flag}", flush=True)


if __name__ == "__main__":
    main()
