#!/usr/bin/env python3
"""Times an interpreter on generated scripts and reports its peak memory.

usage: run.py --program PATH --generator GENERATE.PY --script NAME
              --shapes A,B,... [--sizes 10000,100000,1000000] [--repeat 3]
              [--env NAME=VALUE ...]

For every shape and size it runs `GENERATE.PY SHAPE SIZE DIR`, then the
program on DIR/NAME (in DIR, output to /dev/null) and prints one row: the
script's size, the best wall time of the runs, the time per statement, the
peak resident memory, and the memory target 2.5 x script + 20 MiB.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

MIB = 1024 * 1024


GNU_TIME = "/usr/bin/time"


def run_once(program, script, cwd, env):
    """Wall seconds and peak resident bytes of one run.

    GNU time measures the program alone; without it the peak also counts the
    pages that the child shared with this Python process before exec.
    """
    measured = os.path.exists(GNU_TIME)
    argv = ([GNU_TIME, "-f", "%M"] if measured else []) + [program, script]
    start = time.perf_counter()
    proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    err = proc.stderr.read().decode("utf-8", "replace").rstrip("\n").split("\n")
    proc.stderr.close()
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"{program} {script} exited {code}: {' '.join(err)}")
    peak_kib = int(err[-1]) if measured else usage.ru_maxrss  # Linux counts kibibytes
    return elapsed, peak_kib * 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--generator", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--shapes", required=True)
    parser.add_argument("--sizes", default="10000,100000,1000000")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--env", action="append", default=[])
    args = parser.parse_args()
    env = dict(os.environ)
    for item in args.env:
        key, _, value = item.partition("=")
        env[key] = value
    program = os.path.abspath(args.program)
    print(f"{'shape':<12} {'size':>9} {'script MiB':>10} {'time s':>8} {'us/stmt':>8} "
          f"{'peak MiB':>9} {'target MiB':>10}")
    for shape in args.shapes.split(","):
        for size in (int(s) for s in args.sizes.split(",")):
            with tempfile.TemporaryDirectory() as work:
                subprocess.run([sys.executable, args.generator, shape, str(size), work], check=True)
                script_bytes = os.path.getsize(os.path.join(work, args.script))
                runs = [run_once(program, args.script, work, env) for _ in range(args.repeat)]
            best = min(t for t, _ in runs)
            peak = max(m for _, m in runs)
            target = 2.5 * script_bytes + 20 * MIB
            flag = "" if peak <= target else "  over"
            print(f"{shape:<12} {size:>9} {script_bytes / MIB:>10.1f} {best:>8.3f} {best / size * 1e6:>8.3f} "
                  f"{peak / MIB:>9.1f} {target / MIB:>10.1f}{flag}", flush=True)


if __name__ == "__main__":
    main()
