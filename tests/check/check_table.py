#!/usr/bin/env python3
"""--check of the three programs: the example scripts give no finding, and
each script of a table of mistakes gives its findings at their lines and
columns, while the real run of the same script shows what each finding
predicts (the message printed, the statement passed over).

  check_table.py --program NAME=PATH...
"""
import glob
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPOSITORY, "tests", "e2e"))
from faults import finish  # noqa: E402
from program_args import read_programs  # noqa: E402

LINE, FULL, CORE = "line-interpreter", "semicolon-interpreter", "semicolon-interpreter-core"
TIME_LINE = (LINE, FULL)

# program, files (the first is the script), the findings of --check, and the
# standard output of the real run under -W without its time line (None: the
# run stops with an error report), with a text that its standard error must
# not hold where a finding predicts that a statement is passed over.
CASES = [
    ("log and delete of names that no declaration makes", LINE, {"prog.a": """\
_str name equ Ann
log(name)
log(nmae)
log(name )
log(hello world)
delete(nmae)
log(1 / 0)
end
"""}, [
        "prog.a:3:5: warning: log: 'nmae' is no variable, and no declaration makes it: prints 'Variable nmae not exist!!!'",
        "prog.a:4:5: warning: log: 'name ' is no variable and no expression (not an expression): prints 'Function name  not found!!!'",
        "prog.a:5:5: warning: log: 'hello world' is no variable and no expression (not an expression): prints 'Function hello world not found!!!'",
        "prog.a:6:8: warning: delete: 'nmae' is no variable, and no declaration makes it: prints 'Variable nmae not exist!'",
    ], ["Ann", "Variable nmae not exist!!!", "Function name  not found!!!", "Function hello world not found!!!",
        "Variable nmae not exist!", "Function 1 / 0 not found!!!"], None),
    ("a misspelt word in an included file", LINE, {"prog.a": """\
log("a")
_include(lib.a)
end
""", "lib.a": """\
# lib.a
\tlgo("b")
end
"""}, [
        "lib.a:2:1: warning: lgo: not a known command word here, so lexing stops and nothing runs",
        "prog.a:2:1: warning: _include: 'lib.a' holds no program: its lexing stops at a word it does not know",
    ], ["Function lgo not found!"], None),
    ("an initialiser of an included file that is no expression", LINE, {"prog.a": """\
log("a")
_include(lib.a)
end
""", "lib.a": """\
log("b")
_int x equ 2+
end
"""}, ["lib.a:2:1: warning: _int: not an expression"], [], None),
    ("the included file's canvas, which the script leaves off", LINE, {"prog.a": """\
_include(draw.a)
log(done)
_str done equ yes
end
""", "draw.a": """\
use(canvas)
canvas.init-canvas(abc, 10, t)
end
"""}, [
        "draw.a:2:20: warning: canvas.init-canvas: does nothing: canvas is switched on only in an included file",
    ], ["yes"], "decimal digits"),
    ("no end line", LINE, {"prog.a": "\n\nlog(\"a\")\n\n"},
     ["prog.a:3:1: warning: end of script: no end line, so nothing runs"], [], None),
    ("an included file without an end line, in a script with one", LINE,
     {"prog.a": "log(\"a\")\n_include(lib.a)\nend\n", "lib.a": "log(\"b\")\n"},
     ["prog.a:2:1: warning: _include: 'lib.a' holds no program: it has no end line"], [], None),
    ("statements that do nothing, and a LOG that stops the walk", FULL, {"prog.semi": """\
_str name equ Ann;
LOG name;
 LOG name;
DELETE nmae;
DELETE 5;
LOG;
LOG "é";LOG nmae;
LOG "never";
DELETE never;
END;
"""}, [
        "prog.semi:3:2: warning: value: no keyword before it, so it does nothing: a statement led by a space or a '#' comment is passed over",
        "prog.semi:4:1: warning: DELETE: 'nmae' names no variable: prints 'Variable nmae not exist!'",
        "prog.semi:5:1: warning: DELETE: a number names no variable, so it does nothing",
        "prog.semi:6:1: warning: LOG: no value follows, so it does nothing",
        "prog.semi:7:10: warning: LOG: 'nmae' names no variable: prints 'Variable nmae not exist!' and the walk stops",
    ], ["Ann", "Variable nmae not exist!", "é", "Variable nmae not exist!"], None),
    ("a plus-pair entry has no value slot", FULL, {"prog.semi": """\
_str p equ 1;
_str q equ 2;
FUNC p + q;
LOG p+q;
END;
"""}, [
        "prog.semi:4:1: warning: LOG: 'p+q' is a plus-pair entry, which has no value: prints 'Variable p+q not exist!' and the walk stops",
    ], ["123", "Variable p+q not exist!"], None),
    ("a misspelt keyword", f"{FULL} {CORE}", {"prog.semi": """\
LOG "a";
LOG "b";LGO "c";
END;
"""}, [
        "prog.semi:2:9: warning: LGO: not a keyword, so lexing stops and nothing runs",
    ], {FULL: ["Command LGO not found!"], CORE: None}, None),
    ("a declaration without its parts", f"{FULL} {CORE}", {"prog.semi": "LOG \"a\";\n_str x;\nEND;\n"},
     ["prog.semi:2:1: warning: _str: a _str declaration needs a name and 'equ'"], None, None),
    ("no ending keyword, full set", FULL, {"prog.semi": "LOG \"a\";"},
     ["prog.semi:1:1: warning: end of script: no END or CLOSE, so nothing runs"], ["123"], None),
    ("no ending keyword, core set", CORE, {"prog.semi": "// a comment;LOG \"a\";"},
     ["prog.semi:1:1: warning: end of script: no ending keyword, so the run stops with an error report and nothing runs"],
     None, None),
]


def without_window_system():
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
        env.pop(name, None)
    return env


def run(args, cwd, env):
    return subprocess.run(args, cwd=cwd, env=env, capture_output=True, stdin=subprocess.DEVNULL, timeout=30)


def check_case(programs, name, program, files, findings, stdout, stderr_lacks, faults):
    script = next(iter(files))
    with tempfile.TemporaryDirectory() as work:
        for file, text in files.items():
            with open(os.path.join(work, file), "w", encoding="utf-8") as f:
                f.write(text)
        checked = run([programs[program], "--check", script], work, without_window_system())
        got = checked.stdout.decode().splitlines()
        expected_status = 1 if findings else 0
        if got != findings or checked.returncode != expected_status or checked.stderr:
            faults.append(f"{name} ({program}) --check: status {checked.returncode}, expected {expected_status}\n"
                          f"  got      {got}\n  expected {findings}\n  stderr   {checked.stderr.decode()!r}")
        env = dict(os.environ, SDL_VIDEODRIVER="dummy")
        ran = run([programs[program], "-W", script], work, env)
        lines = ran.stdout.decode().splitlines()
        if program in TIME_LINE and ran.returncode == 0:
            lines = lines[:-1]
        expected = stdout.get(program) if isinstance(stdout, dict) else stdout
        if expected is None:
            if ran.returncode == 0:
                faults.append(f"{name} ({program}): the run ends normally, expected an error report")
        elif lines != expected or ran.returncode != 0:
            faults.append(f"{name} ({program}) run: status {ran.returncode}\n  got      {lines}\n  expected {expected}")
        if stderr_lacks and stderr_lacks in ran.stderr.decode():
            faults.append(f"{name} ({program}) run: standard error tells of {stderr_lacks!r}: {ran.stderr.decode()!r}")


def check_examples(programs, faults):
    examples = os.path.join(REPOSITORY, "examples")
    for path in sorted(glob.glob(os.path.join(examples, "*"))):
        script = os.path.basename(path)
        program = LINE if script.endswith(".a") else CORE if script == "core.semi" else FULL
        checked = run([programs[program], "--check", script], examples, without_window_system())
        if checked.returncode != 0 or checked.stdout or checked.stderr:
            faults.append(f"examples/{script} ({program}) --check: status {checked.returncode}: "
                          f"{checked.stdout.decode()}{checked.stderr.decode()}")


def check_usage(programs, faults):
    for program in (FULL, CORE):
        usage = run([programs[program], "--check"], HERE, without_window_system())
        if usage.returncode != 2 or b"usage:" not in usage.stderr or usage.stdout:
            faults.append(f"{program} --check without a script: status {usage.returncode}, {usage.stderr!r}")
    missing = run([programs[LINE], "--check", "no-such-file.a"], HERE, without_window_system())
    if missing.returncode != 1 or b"cannot read 'no-such-file.a'" not in missing.stderr or missing.stdout:
        faults.append(f"{LINE} --check of a missing script: status {missing.returncode}, {missing.stderr!r}")


def main():
    programs, _ = read_programs(sys.argv[1:])
    faults = []
    for name, names, files, findings, stdout, stderr_lacks in CASES:
        for program in names.split():
            check_case(programs, name, program, files, findings, stdout, stderr_lacks, faults)
    check_examples(programs, faults)
    check_usage(programs, faults)
    return finish(faults, f"{len(CASES)} scripts with mistakes")


if __name__ == "__main__":
    sys.exit(main())
