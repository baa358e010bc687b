#!/usr/bin/env python3
"""./build.sh with no argument, a wrong one or --help prints its usage at
once and does nothing else: nothing is installed, nothing built."""
import os
import subprocess
import sys
import tempfile

BUILD_SH = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "build.sh")

CASES = [  # arguments, exit status, the stream that gets the usage
    ([], 2, "stderr"),
    (["bogus"], 2, "stderr"),
    (["--help"], 0, "stdout"),
    (["-h"], 0, "stdout"),
]


# Stand-ins that note any call: none of these may run.
TOOLS = ("apt-get", "npm", "cmake", "ctest", "cpack", "emcmake", "ninja")


def stand_ins(folder, marker):
    for tool in TOOLS:
        path = os.path.join(folder, tool)
        with open(path, "w") as f:
            f.write(f"#!/bin/sh\necho {tool} >> {marker}\n")
        os.chmod(path, 0o755)


def main():
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        marker = os.path.join(work, "called")
        stand_ins(work, marker)
        env = dict(os.environ, PATH=work + os.pathsep + os.environ["PATH"])
        for args, status, stream in CASES:
            proc = subprocess.run(["/bin/bash", BUILD_SH] + args, capture_output=True, text=True, timeout=5, env=env)
            usage, other = (proc.stdout, proc.stderr) if stream == "stdout" else (proc.stderr, proc.stdout)
            called = open(marker).read().split() if os.path.exists(marker) else []
            if proc.returncode != status or not usage.startswith("usage: ") or other or called:
                print(f"FAIL build.sh {' '.join(args)}: status {proc.returncode}, stdout {proc.stdout!r}, "
                      f"stderr {proc.stderr!r}, ran {called}")
                failed = 1
    return failed


if __name__ == "__main__":
    sys.exit(main())
