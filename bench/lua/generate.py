#!/usr/bin/env python3
"""Writes Lua scripts that do the work of the line-dialect rows, to run with
Debian's lua5.4 beside line-interpreter.

usage: generate.py SHAPE STATEMENTS DIR   (writes DIR/prog.lua)
Shapes:
  print   print("message number 0000123") lines               (line shape log)
  assign  global vN = N+2*3-4//5, then a print of the last one  (arith-declare)
  call    one function of two print lines called STATEMENTS/3 times (call-repeat)
"""
import os
import sys


def print_lines(n):
    return "".join(f'print("message number {i:07d}")\n' for i in range(n))


def assign(n):
    # globals: a chunk holds at most 200 locals
    return "".join(f"v{i} = {i}+2*3-4//5\n" for i in range(n)) + f"print(v{n - 1})\n"


def call(n):
    return 'function f()\n  print("in f")\n  print("again")\nend\n' + "f()\n" * (n // 3)


SHAPES = {"print": print_lines, "assign": assign, "call": call}

if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in SHAPES:
        sys.exit(__doc__)
    shape, n, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "prog.lua"), "w") as fh:
        fh.write(SHAPES[shape](n))
