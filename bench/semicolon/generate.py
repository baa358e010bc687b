#!/usr/bin/env python3
"""Writes semicolon-dialect benchmark scripts of one shape and size.

usage: generate.py SHAPE STATEMENTS DIR   (writes DIR/prog.s)
Shapes:
  log          short statements: LOG "message number 0000123";
  declare      declarations with distinct names, each logged
  plus-pair    statements that make plus-pair entries during lexing
  segment      one huge segment: a LOG of about 25 bytes per statement
  blank-word   one huge segment with an empty command word (its value text
               doubles: a space after every character)
  hash-word    one huge "#" command word that recurs once in its segment
  number       one number token of STATEMENTS digits
  declarations _str vN equ wN; only, then a LOG of the last one (prints wN)
"""
import os
import sys


def log(n):
    return "".join(f'LOG "message number {i:07d}";\n' for i in range(n)) + "END;\n"


def declare(n):
    lines = []
    for i in range(n):
        lines.append(f"_str v{i} equ w{i};\n" if i % 2 == 0 else f"LOG v{i - 1};\n")
    return "".join(lines) + "END;\n"


def plus_pair(n):
    names = 100
    lines = [f"_str a{i} equ {i};\n" for i in range(names)]
    lines += [f"FUNC a{i % names} + a{(i * 7) % names};\n" for i in range(n)]
    return "".join(lines) + 'LOG "done";\nEND;\n'


def segment(n):
    return 'LOG "' + "message number 123 " * (n * 25 // 19) + '";\nEND;\n'


def blank_word(n):
    return 'LOG "x"; ' + "word " * (n * 5) + ";\nEND;\n"


def hash_word(n):
    word = "#" + "a" * (n * 12)
    return "LOG 1;\n" + word + " " + word + "b;\nEND;\n"


def number(n):
    return "LOG " + "7" * n + ";\nEND;\n"


def declarations(n):
    return "".join(f"_str v{i} equ w{i};\n" for i in range(n)) + f"LOG v{n - 1};\nEND;\n"


SHAPES = {"log": log, "declare": declare, "plus-pair": plus_pair, "segment": segment,
          "blank-word": blank_word, "hash-word": hash_word, "number": number,
          "declarations": declarations}

if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in SHAPES:
        sys.exit(__doc__)
    shape, n, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "prog.s"), "w") as fh:
        fh.write(SHAPES[shape](n))
