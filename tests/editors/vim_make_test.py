#!/usr/bin/env python3
"""The Vim compiler plugins of editors/vim/compiler: `:make` on a script
with mistakes, in Vim's Ex mode, fills the quickfix list with each finding
of --check at its file, line and column.

  vim_make_test.py --program NAME=PATH... [--vim EXE]

Exits 77 (skipped) when there is no Vim.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(os.path.dirname(HERE))
RUNTIME = os.path.join(REPOSITORY, "editors", "vim")
sys.path.insert(0, os.path.join(REPOSITORY, "tests", "e2e"))
from faults import finish  # noqa: E402
from program_args import read_programs  # noqa: E402

SKIP = 77

# compiler, the variable naming its program, the program, files (the first
# is edited), and the quickfix list as "FILE:LINE:COLUMN:TYPE:TEXT".
CASES = [
    ("linedialect", "linedialect_program", "line-interpreter", {
        "prog.a": "_str name equ Ann\nlog(nmae)\n_include(lib.a)\nend\n",
        "lib.a": "log(\"é\") \nlgo(\"b\")\nend\n",
    }, [
        "prog.a:3:1:w:_include: an included file holds no program",
        "lib.a:2:1:w:lgo: no command word of the dialect: prints 'Function lgo not found!' and nothing runs",
    ]),
    ("semicolondialect", "semicolondialect_program", "semicolon-interpreter", {
        "prog.semi": "_str name equ Ann;\nLOG \"é\";DELETE nmae;\nLOG;\nEND;\n",
    }, [
        "prog.semi:2:10:w:DELETE: 'nmae' names no variable: prints 'Variable nmae not exist!'",
        "prog.semi:3:1:w:LOG: no value follows, so it does nothing",
    ]),
    ("semicolondialect", "semicolondialect_program", "semicolon-interpreter-core", {
        "prog.semi": "// core;\nLOG \"a\";\nLGO b;\nEND;\n",
    }, [
        "prog.semi:3:1:w:LGO: no keyword of this keyword set: prints 'Command LGO not found!' and nothing runs",
    ]),
]


def vim_string(text):
    return "'" + text.replace("'", "''") + "'"


def quickfix(vim, compiler, variable, program, files):
    with tempfile.TemporaryDirectory() as work:
        for name, text in files.items():
            with open(os.path.join(work, name), "w", encoding="utf-8") as f:
                f.write(text)
        result = os.path.join(work, "result")
        commands = [
            "set runtimepath^=" + RUNTIME.replace(" ", "\\ "),
            "set encoding=utf-8",
            f"let g:{variable} = {vim_string(program)}",
            "edit " + next(iter(files)),
            "compiler " + compiler,
            "silent make!",
            "call writefile(map(getqflist(), {_, e -> bufname(e.bufnr) . ':' . e.lnum . ':' . e.col . ':'"
            " . e.type . ':' . e.text}), " + vim_string(result) + ")",
            "qall!",
        ]
        script = os.path.join(work, "make.vim")
        with open(script, "w", encoding="utf-8") as f:
            f.write("\n".join(commands) + "\n")
        proc = subprocess.run([vim, "-Nu", "NONE", "-i", "NONE", "-es", "-S", script], cwd=work,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
        if not os.path.exists(result):
            return None, f"status {proc.returncode}: {proc.stdout}{proc.stderr}"
        with open(result, encoding="utf-8") as f:
            return f.read().splitlines(), ""


def main():
    programs, rest = read_programs(sys.argv[1:])
    vim = rest[rest.index("--vim") + 1] if "--vim" in rest else shutil.which("vim")
    if not vim:
        print("SKIP: no vim found (Debian package vim)")
        return SKIP
    faults = []
    for compiler, variable, program, files, expected in CASES:
        got, why = quickfix(vim, compiler, variable, programs[program], files)
        if got != expected:
            faults.append(f"{compiler} with {program}: {why}\n  got      {got}\n  expected {expected}")
    return finish(faults, f"{len(CASES)} scripts")


if __name__ == "__main__":
    sys.exit(main())
