#!/usr/bin/env python3
"""Runs the examples of the documentation and compares what they print.

  check_docs.py --program NAME=EXE... markdown docs/guide.md README.md
  check_docs.py --program NAME=EXE... man man/line-interpreter.1
  check_docs.py examples

A Markdown document (the guide, the README) marks its examples with the
info strings of fenced code blocks:

  ```line-dialect            a script, run by line-interpreter
  ```semicolon-dialect       a script, run by semicolon-interpreter
  ```semicolon-core          a script, run by semicolon-interpreter-core
  ```line-dialect NAME       a file written next to the following script
                             (for _include); a NAME under examples/ must
                             instead be that repository file, word for word
  ```input                   standard input of the script above
  ```output [PROGRAM]        what the script above prints; with PROGRAM
                             (semicolon-interpreter-core, ...) the same
                             script run by another program
  ```stderr [PROGRAM]        what that run writes on standard error; the run
                             must then end with a failure status

The script is saved as prog.a (line dialect) or prog.semi and named on the
command line. In the output of line-interpreter and semicolon-interpreter
the last line is the elapsed time, matched by its form only. Other code
blocks (console sessions and the like) are not run.

A manual page marks an .EX/.EE block with a comment line before it:
'.\\" example: line-dialect' (or another dialect word) for a script,
'.\\" example: output' for what it prints, and '.\\" example: input TEXT'
for one line of standard input. The page must also render without a
warning and have the usual sections.

"examples" checks that every file in examples/ is run by a test: named by
the "source:" header of a case in tests/cases/examples/.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DIALECTS = {
    "line-dialect": ("line-interpreter", "prog.a"),
    "semicolon-dialect": ("semicolon-interpreter", "prog.semi"),
    "semicolon-core": ("semicolon-interpreter-core", "prog.semi"),
}
TIMED = {"line-interpreter", "semicolon-interpreter"}
ELAPSED = re.compile(r"(?:\d+\.\d+|\d(?:\.\d+)?e[+-]\d{2,})")
SKIP = 77


class Example:
    def __init__(self, where, dialect, script, files):
        self.where = where
        self.program, self.script_name = DIALECTS[dialect]
        self.script = script
        self.files = files
        self.stdin = ""
        self.runs = []  # [program, expected stdout, expected stderr or None]


class Document:
    """The examples of one document, and the faults of the document itself."""

    def __init__(self, path):
        self.path = os.path.relpath(path, REPOSITORY)
        self.examples = []
        self.faults = []
        self.pending_files = {}

    def fault(self, line, message):
        self.faults.append(f"{self.path}:{line}: {message}")

    def script(self, line, dialect, name, text):
        if name is None:
            self.examples.append(Example(f"{self.path}:{line}", dialect, text, self.pending_files))
            self.pending_files = {}
        elif name.startswith("examples/"):
            try:
                with open(os.path.join(REPOSITORY, name), encoding="utf-8") as f:
                    if f.read() != text:
                        self.fault(line, f"the block differs from {name}")
            except OSError as e:
                self.fault(line, f"{name}: {e.strerror}")
        else:
            self.pending_files[name] = text

    def current(self, line, kind):
        if not self.examples:
            self.fault(line, f"{kind} block without a script before it")
            return None
        return self.examples[-1]

    def stdin(self, line, text):
        example = self.current(line, "input")
        if example is not None:
            if example.runs:
                self.fault(line, "input block after an output block")
            example.stdin += text

    def output(self, line, program, text):
        example = self.current(line, "output")
        if example is not None:
            example.runs.append([program or example.program, text, None])

    def stderr(self, line, program, text):
        example = self.current(line, "stderr")
        if example is None:
            return
        program = program or example.program
        for run in reversed(example.runs):
            if run[0] == program:
                run[2] = text
                return
        self.fault(line, f"stderr block without an output block of {program}")


def read_markdown(path):
    doc = Document(path)
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        opening = re.match(r"^(`{3,})(.*)$", lines[i])
        i += 1
        if not opening:
            continue
        fence, info = opening.group(1), opening.group(2).split()
        start = i
        body = []
        while i < len(lines) and not lines[i].startswith(fence):
            body.append(lines[i])
            i += 1
        if i == len(lines):
            doc.fault(start, "code block without its closing fence")
        i += 1
        text = "".join(line + "\n" for line in body)
        kind = info[0] if info else ""
        argument = info[1] if len(info) > 1 else None
        if kind in DIALECTS:
            doc.script(start, kind, argument, text)
        elif kind == "input":
            doc.stdin(start, text)
        elif kind == "output":
            doc.output(start, argument, text)
        elif kind == "stderr":
            doc.stderr(start, argument, text)
    return doc


ROFF_ESCAPES = {"-": "-", "e": "\\", "&": "", "(dq": '"', "(aq": "'", "(ga": "`"}


def unroff(text, doc, line):
    def replace(match):
        key = match.group(1)
        if key not in ROFF_ESCAPES:
            doc.fault(line, f"escape \\{key} in an example block")
        return ROFF_ESCAPES.get(key, "")
    return re.sub(r"\\(\(..|.)", replace, text)


def read_man(path):
    doc = Document(path)
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    marker = None
    for number, line in enumerate(lines, 1):
        found = re.match(r'^\.\\" example: (\S+) ?(.*)$', line)
        if found:
            kind, argument = found.groups()
            if kind == "input":
                doc.stdin(number, argument + "\n")
            elif kind in DIALECTS or kind == "output":
                marker = (kind, number)
            else:
                doc.fault(number, f"unknown example marker {kind}")
            continue
        if line == ".EX" and marker:
            body = []
            for inner in lines[number:]:
                if inner == ".EE":
                    break
                body.append(inner)
            text = unroff("".join(b + "\n" for b in body), doc, number)
            kind, where = marker
            if kind == "output":
                doc.output(where, None, text)
            else:
                doc.script(where, kind, None, text)
            marker = None
    if marker:
        doc.fault(marker[1], "example marker without an .EX block")
    return doc


def lint_man(path, doc):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    name = os.path.basename(path).rsplit(".", 1)[0]
    if not re.search(r"^\.TH " + re.escape(name.upper()) + r" 1 ", text, re.M):
        doc.fault(1, f".TH does not name {name.upper()} in section 1")
    for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES", "SEE ALSO"):
        if not re.search(r'^\.SH "?' + section + r'"?$', text, re.M):
            doc.fault(1, f"no {section} section")
    groff = shutil.which("groff")
    if groff is None:
        return False
    rendered = subprocess.run([groff, "-man", "-Tutf8", "-ww", "-z", path],
                              capture_output=True, text=True, timeout=30)
    if rendered.returncode != 0 or rendered.stderr:
        doc.fault(1, f"groff -man -ww: {rendered.stderr.strip() or rendered.returncode}")
    return True


def output_matches(program, expected, actual, failed):
    if program in TIMED and not failed:
        exp, act = expected.split("\n"), actual.split("\n")
        return (len(exp) == len(act) and exp[:-2] == act[:-2] and exp[-1] == act[-1] == ""
                and ELAPSED.fullmatch(act[-2]) is not None)
    return expected == actual


def run(example, programs, faults):
    for program, expected, stderr in example.runs:
        where = f"{example.where} ({program})"
        failed = stderr is not None
        if program in TIMED and not failed:
            last = expected.split("\n")[-2:-1]
            if not last or not ELAPSED.fullmatch(last[0]):
                faults.append(f"{where}: the output does not end with an elapsed-time line")
                continue
        with tempfile.TemporaryDirectory() as work:
            for name, text in list(example.files.items()) + [(example.script_name, example.script)]:
                target = os.path.join(work, name)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, "w", encoding="utf-8") as f:
                    f.write(text)
            env = dict(os.environ, SDL_VIDEODRIVER="dummy")
            try:
                proc = subprocess.run([programs[program], example.script_name], cwd=work, env=env,
                                      input=example.stdin.encode("utf-8"), capture_output=True,
                                      timeout=30)
            except subprocess.TimeoutExpired:
                faults.append(f"{where}: no end within 30 seconds")
                continue
        out = proc.stdout.decode("utf-8", "replace")
        err = proc.stderr.decode("utf-8", "replace")
        if not output_matches(program, expected, out, failed):
            faults.append(f"{where}: the output differs\n--- the document says\n{expected}"
                          f"--- the program printed\n{out}---")
        if failed and (proc.returncode == 0 or err != stderr):
            faults.append(f"{where}: expected a failure status and the error report {stderr!r}, "
                          f"got status {proc.returncode} and {err!r}")
        if not failed and (proc.returncode != 0 or err):
            faults.append(f"{where}: status {proc.returncode}, standard error {err!r}")


def check_documents(kind, paths, programs):
    faults = []
    count = 0
    skipped = False
    for path in paths:
        doc = read_markdown(path) if kind == "markdown" else read_man(path)
        if kind == "man" and not lint_man(path, doc):
            skipped = True
        if doc.pending_files:
            doc.fault("end", "file blocks without a script after them")
        faults += doc.faults
        for example in doc.examples:
            if not example.runs:
                faults.append(f"{example.where}: a script without an output block")
            run(example, programs, faults)
            count += 1
    if count == 0:
        faults.append("no examples found")
    for f in faults:
        print(f"FAIL {f}")
    print(f"{count} examples, {len(faults)} faults")
    if faults:
        return 1
    if skipped:
        print("SKIP: groff is not installed (Debian package groff-base), so rendering was not checked")
        return SKIP
    return 0


def check_examples():
    folder = os.path.join(REPOSITORY, "examples")
    cases = os.path.join(REPOSITORY, "tests", "cases", "examples")
    sourced = set()
    for name in os.listdir(cases):
        with open(os.path.join(cases, name), encoding="utf-8") as f:
            sourced.update(re.findall(r"^source:\s*(\S+)\s*$", f.read(), re.M))
    faults = []
    for root, _, names in os.walk(folder):
        for name in sorted(names):
            path = os.path.join(root, name)
            relative = os.path.relpath(path, REPOSITORY)
            if relative not in sourced:
                faults.append(f"{relative} is run by no case in tests/cases/examples/")
    for f in faults:
        print(f"FAIL {f}")
    return 1 if faults else 0


def main():
    args = sys.argv[1:]
    programs = {}
    while args and args[0] == "--program":
        name, _, exe = args[1].partition("=")
        programs[name] = os.path.abspath(exe)
        args = args[2:]
    if args[0] == "examples":
        return check_examples()
    return check_documents(args[0], args[1:], programs)


if __name__ == "__main__":
    sys.exit(main())
