#!/usr/bin/env python3
"""--help of each program: its text, and where it says the manual is, run
from the build tree, from an installed tree and from anywhere else.

  help_names_the_manual.py --program NAME=PATH...
"""
import os
import shutil
import subprocess
import sys
import tempfile

from program_args import read_programs

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

OPTIONS = """
  -W, --warnings  also report, on standard error, every failure that the
                  language keeps silent, as FILE:LINE: WHAT: WHY
  --check         run nothing: report every failure known before the run,
                  as FILE:LINE:COLUMN: warning: WHAT: WHY; exit status 0
                  when none is found, 1 when some are
  -h, --help      print this help and exit
  -V, --version   print the version and exit
  --              end the options: the next argument is the script

"""
HEADS = {
    "line-interpreter": "usage: line-interpreter [OPTION]... [--] [SCRIPT]\n"
                        "Runs a line-dialect SCRIPT (default: prog.a in the working directory),"
                        " then prints the elapsed time.\n",
    "semicolon-interpreter": "usage: semicolon-interpreter [OPTION]... [--] SCRIPT\n"
                             "Runs a semicolon-dialect SCRIPT with the full keyword set,"
                             " then prints the elapsed time.\n",
    "semicolon-interpreter-core": "usage: semicolon-interpreter-core [OPTION]... [--] SCRIPT\n"
                                  "Runs a semicolon-dialect SCRIPT with the core keyword set.\n",
}


def help_of(program):
    # No window system: help needs none.
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    proc = subprocess.run([program, "--help"], capture_output=True, env=env, timeout=20)
    return proc.returncode, proc.stdout.decode(), proc.stderr.decode()


def check(name, program, manual_line):
    """Problems of the help that the program at this path gives."""
    status, out, err = help_of(program)
    want = HEADS[name] + OPTIONS + manual_line + "\n"
    problems = []
    if status != 0 or err:
        problems.append(f"status {status}, standard error {err!r}")
    if out != want:
        problems.append(f"help differs\n--- expected\n{want}--- actual\n{out}")
    return problems


def placed(program, folder):
    """A copy of the program in the folder, made on the way."""
    os.makedirs(folder, exist_ok=True)
    copy = os.path.join(folder, os.path.basename(program))
    shutil.copy(program, copy)
    return copy


def scenarios(name, program, work):
    page = os.path.join(REPOSITORY, "man", name + ".1")
    guide = os.path.join(REPOSITORY, "docs", "guide.md")
    yield "build tree", program, f"Manual: man {page}; guide: {guide}"
    prefix = os.path.join(work, "prefix")
    installed_guide = os.path.join(prefix, "share", "doc", "toy-interpreters", "guide.md")
    os.makedirs(os.path.dirname(installed_guide), exist_ok=True)
    shutil.copy(guide, installed_guide)
    yield "installed", placed(program, os.path.join(prefix, "bin")), f"Manual: man {name}; guide: {installed_guide}"
    yield "elsewhere", placed(program, os.path.join(work, "elsewhere", "bin")), f"Manual: man {name}"


def main():
    programs, _ = read_programs(sys.argv[1:])
    failed = 0
    for name, program in programs.items():
        with tempfile.TemporaryDirectory() as work:
            for where, path, manual_line in scenarios(name, program, work):
                for problem in check(name, path, manual_line):
                    print(f"FAIL {name} ({where}): {problem}")
                    failed = 1
    return failed


if __name__ == "__main__":
    sys.exit(main())
