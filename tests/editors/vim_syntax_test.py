#!/usr/bin/env python3
"""Loads the Vim syntax files of editors/vim on the sample scripts of
samples.json and checks the file type that Vim detects and the syntax group
of every probed token (synIDattr(synID(line, col, 1), "name")).

  vim_syntax_test.py [--vim EXE]

Exits 77 (skipped) when there is no Vim with syntax support.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(os.path.dirname(HERE))
RUNTIME = os.path.join(REPOSITORY, "editors", "vim")
FILETYPES = {"line-dialect": ("linedialect", "lineDialect"),
             "semicolon-dialect": ("semicolondialect", "semicolonDialect")}
SKIP = 77


def vim_string(text):
    return "'" + text.replace("'", "''") + "'"


def probe_positions(sample, faults):
    positions = []
    for line, token, category in sample["probes"]:
        column = sample["lines"][line - 1].find(token)
        if column < 0:
            faults.append(f"probe {token!r} is not on line {line}")
            continue
        positions.append((line, column + 1, token, category))
    return positions


def check(vim, dialect, sample, faults):
    filetype, prefix = FILETYPES[dialect]
    positions = probe_positions(sample, faults)
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, sample["file"])
        with open(script, "w", encoding="utf-8") as f:
            f.write("\n".join(sample["lines"]) + "\n")
        result = os.path.join(work, "result")
        commands = [
            "set runtimepath^=" + RUNTIME.replace(" ", "\\ "),
            "filetype on",
            "syntax on",
            "edit " + script.replace(" ", "\\ "),
            "let out = [&filetype]",
        ]
        for line, column, _, _ in positions:
            commands.append(
                f"let id = synID({line}, {column}, 1) | "
                f"call add(out, synIDattr(id, 'name') . ' ' . (synIDtrans(id) != id))")
        commands += [f"call writefile(out, {vim_string(result)})", "qall!"]
        checker = os.path.join(work, "check.vim")
        with open(checker, "w", encoding="utf-8") as f:
            f.write("\n".join(commands) + "\n")
        proc = subprocess.run([vim, "-Nu", "NONE", "-i", "NONE", "-es", "-S", checker],
                              stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
        if not os.path.exists(result):
            faults.append(f"{dialect}: vim wrote no result (status {proc.returncode}): "
                          f"{proc.stdout}{proc.stderr}")
            return
        with open(result, encoding="utf-8") as f:
            out = f.read().split("\n")
    if out[0] != filetype:
        faults.append(f"{sample['file']}: file type {out[0]!r}, expected {filetype!r}")
    for (line, column, token, category), got in zip(positions, out[1:]):
        group, _, linked = got.partition(" ")
        expected = "" if category == "none" else prefix + category[0].upper() + category[1:]
        if group != expected:
            faults.append(f"{sample['file']}:{line}:{column} {token!r}: group {group!r}, "
                          f"expected {expected!r}")
        elif group and linked != "1":
            faults.append(f"{sample['file']}: group {group} is linked to no highlight group")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vim", default=shutil.which("vim"))
    args = parser.parse_args()
    if not args.vim:
        print("SKIP: no vim found (Debian package vim)")
        return SKIP
    version = subprocess.run([args.vim, "--version"], capture_output=True, text=True).stdout
    if "+syntax" not in version:
        print(f"SKIP: {args.vim} has no syntax support (vim-tiny); install Debian's vim")
        return SKIP
    with open(os.path.join(HERE, "samples.json"), encoding="utf-8") as f:
        samples = json.load(f)
    faults = []
    for dialect in FILETYPES:
        check(args.vim, dialect, samples[dialect], faults)
    for fault in faults:
        print(f"FAIL {fault}")
    count = sum(len(samples[d]["probes"]) for d in FILETYPES)
    print(f"{count} probes, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
