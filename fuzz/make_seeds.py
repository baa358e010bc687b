#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora from the end-to-end cases.

usage: make_seeds.py   (rewrites fuzz/corpus/*/seed-*; other files there,
                        such as regression inputs, are kept)

line:           every file section and source file of a line-interpreter case
semicolon_full: the same of a case that runs semicolon-interpreter
semicolon_core: the same of a case that runs semicolon-interpreter-core
arithmetic:     the log values and numeric initialisers of those line files,
                and one expression for each operator
number_text:    eight-byte doubles at the edges of the number text form
"""
import glob
import hashlib
import math
import os
import re
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import run_case  # noqa: E402  (its case parser)

MAX_SEED = 4096  # small seeds keep the fuzzers fast; larger cases test the bounds
TARGET_OF_PROGRAM = {
    "line-interpreter": "line",
    "semicolon-interpreter": "semicolon_full",
    "semicolon-interpreter-core": "semicolon_core",
}
LOG_VALUE = re.compile(rb"^\s*log\((.*)\)\s*$")
INITIALISER = re.compile(rb"^\s*_(?:int|float) \S+ equ (.+)$")
EXPRESSIONS = [b"1 + 2 * 3 - 4", b"7 / 2", b"-7 // 2", b"-7 % 3", b"2 ** -2", b"2 ** 3 ** 2",
               b"1_000 * 1.5e3", b"--+-1", b"0.1 + 0.2", b"9 ** 99 // 7 ** 50", b"1e308 * 10"]
DOUBLES = [0.0, -0.0, 1.0, -2.5, 0.1, 1e-4, 9.999999999999999e-05, 1e15, 1e16, 123456789012345680.0,
           5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, float("inf"), float("-inf"), float("nan"),
           # a power of two whose nearest 16-digit decimal reads back as the double below
           math.ldexp(1.0, -1017)]


def script_sections():
    """(target, bytes) for every script that a case writes or copies."""
    for path in sorted(glob.glob(os.path.join(ROOT, "tests", "cases", "**", "*.case"), recursive=True)):
        header, sections = run_case.parse(path)
        scripts = [data for kind, _, data in sections if kind == "file"]
        for source in header.get("source", []):
            with open(os.path.join(ROOT, source), "rb") as f:
                scripts.append(f.read())
        for program in header["program"].split():  # a case may name several
            for data in scripts:
                if len(data) <= MAX_SEED:
                    yield TARGET_OF_PROGRAM[program], data


def expressions(line_sources):
    found = list(EXPRESSIONS)
    for source in line_sources:
        for line in source.split(b"\n"):
            match = LOG_VALUE.match(line) or INITIALISER.match(line)
            if match and b'"' not in match.group(1):
                found.append(match.group(1))
    return found


def write_corpus(target, seeds):
    folder = os.path.join(ROOT, "fuzz", "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for old in glob.glob(os.path.join(folder, "seed-*")):
        os.remove(old)
    for data in set(seeds):
        name = "seed-" + hashlib.sha1(data).hexdigest()[:16]
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    return len(set(seeds))


def main():
    corpora = {target: [] for target in TARGET_OF_PROGRAM.values()}
    for target, data in script_sections():
        corpora[target].append(data)
    corpora["arithmetic"] = expressions(corpora["line"])
    corpora["number_text"] = [struct.pack("<d", d) for d in DOUBLES]
    for target, seeds in corpora.items():
        print(f"{target}: {write_corpus(target, seeds)} seeds")


if __name__ == "__main__":
    main()
