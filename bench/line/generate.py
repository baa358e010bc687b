#!/usr/bin/env python3
"""Writes line-dialect benchmark scripts of one shape and size.

usage: generate.py SHAPE STATEMENTS DIR   (writes DIR/prog.a and any included files)
Shapes:
  log            log("message number 0000123") lines
  declare        _int and _float declarations with arithmetic, and logs of sums
  include        STATEMENTS/10 distinct files of 8 declarations, each included once
  call           STATEMENTS/5 functions of one log line, each called once
  long-lines     STATEMENTS additions packed into log lines of 10,000 terms
  arith-declare  _int vN equ N+2*3-4//5, then a log of the last one (prints N+6)
  call-repeat    one function of two log lines called STATEMENTS/3 times
  include-one    STATEMENTS includes of one file that logs "included"
"""
import os
import sys


def log_heavy(n, out):
    return "".join(f'log("message number {i:07d}")\n' for i in range(n)) + "end\n"


def declare_heavy(n, out):
    lines = []
    for i in range(n):
        kind = i % 3
        if kind == 0:
            lines.append(f"_int v{i} equ {i} * 3 + 7 // 2\n")
        elif kind == 1:
            lines.append(f"_float v{i} equ {i}.5 / 4 ** 2\n")
        else:
            lines.append(f"log({i} + {i} * 2 - 1)\n")
    return "".join(lines) + "end\n"


def include_heavy(n, out):
    files = max(1, n // 10)
    for f in range(files):
        with open(os.path.join(out, f"inc{f}.a"), "w") as fh:
            fh.write("".join(f'_str x{f}_{j} equ v{j}\n' for j in range(8)) + "end\n")
    return "".join(f"_include(inc{f}.a)\n" for f in range(files)) + "end\n"


def call_heavy(n, out):
    funcs = max(1, n // 5)
    lines = []
    for f in range(funcs):
        lines += [f"func f{f}\n", f' log("in f{f}")\n', " end\n", "}\n", f"f{f}()\n"]
    return "".join(lines) + "end\n"


def long_lines(n, out):
    # n statements packed into few very long log lines of arithmetic
    per_line = 10_000
    lines = []
    for start in range(0, n, per_line):
        count = min(per_line, n - start)
        lines.append("log(" + " + ".join(["1"] * count) + ")\n")
    return "".join(lines) + "end\n"


def arith_declare(n, out):
    # one word after equ: the initialiser ends at the first space
    return "".join(f"_int v{i} equ {i}+2*3-4//5\n" for i in range(n)) + f"log(v{n - 1})\nend\n"


def call_repeat(n, out):
    # each call is three statements: the call and the two body lines
    body = 'func f\n log("in f")\n log("again")\n end\n}\n'
    return body + "f()\n" * (n // 3) + "end\n"


def include_one(n, out):
    with open(os.path.join(out, "inc.a"), "w") as fh:
        fh.write('log("included")\nend\n')
    return "_include(inc.a)\n" * n + "end\n"


SHAPES = {"log": log_heavy, "declare": declare_heavy, "include": include_heavy,
          "call": call_heavy, "long-lines": long_lines, "arith-declare": arith_declare,
          "call-repeat": call_repeat, "include-one": include_one}

if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in SHAPES:
        sys.exit(__doc__)
    shape, n, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    os.makedirs(out, exist_ok=True)
    text = SHAPES[shape](n, out)
    with open(os.path.join(out, "prog.a"), "w") as fh:
        fh.write(text)
