#!/usr/bin/env python3
"""When printed lines reach their reader: into a file ended by a signal,
into a pipe while the program still runs, and on a terminal.

  output_delivery.py --program NAME=PATH... SCENARIO
  output_delivery.py --list
"""
import os
import pty
import select
import signal
import subprocess
import sys
import tempfile
import time

from program_args import read_programs

# Prints once, then runs a call tree of 2^1000 calls: it never ends by itself.
PRINTS_THEN_RUNS = 'log("start")\nfunc boom\n boom()\n boom()\n end\n}\nboom()\nend\n'
# Prints without end, a line at every call.
PRINTS_WITHOUT_END = 'func f\n log("working")\n f()\n f()\n end\n}\nlog("start")\nf()\nend\n'
# Prints once, then waits for a line of input that never comes.
PRINTS_THEN_WAITS = 'LOG "start";\n_str x equ none;\nINPUT x;\nLOG x;\nEND;\n'

SCRIPTS = {
    "line-interpreter": ("prog.a", PRINTS_THEN_RUNS),
    "semicolon-interpreter": ("prog.semi", PRINTS_THEN_WAITS),
}


def environment():
    return dict(os.environ, SDL_VIDEODRIVER="dummy")


def write_script(work, name, text):
    path = os.path.join(work, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def start(program, script, stdout, work, stdin=subprocess.PIPE):
    # The default action of SIGINT, which a background job would inherit
    # as ignored, so that it ends the program.
    return subprocess.Popen([program, script], cwd=work, env=environment(), stdin=stdin, stdout=stdout,
                            stderr=subprocess.PIPE, preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))


def ended_by(proc, signum, problems):
    """The program ends by the signal, or with status 0 for signal 0."""
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        problems.append("still running 10 s later")
        return
    if proc.returncode != -signum:
        problems.append(f"status {proc.returncode}, expected {-signum}")


def signal_into_file(programs, name, signum, text=None, check=None):
    """The program, printing into a file, gets the signal while it runs."""
    problems = []
    script_name, default_text = SCRIPTS[name]
    with tempfile.TemporaryDirectory() as work:
        script = write_script(work, script_name, text or default_text)
        out_path = os.path.join(work, "out.txt")
        with open(out_path, "wb") as out:
            proc = start(programs[name], script, out, work)
            time.sleep(0.5)
            if proc.poll() is not None:
                problems.append(f"ended before the signal, status {proc.returncode}")
            proc.send_signal(signum)
            ended_by(proc, signum, problems)
            proc.stdin.close()
        with open(out_path, "rb") as f:
            written = f.read()
    problems += check(written) if check else ([] if written == b"start\n" else [f"output file holds {written!r}"])
    return problems


def whole_lines(written):
    """Lines of the endless printer: none torn, none lost at the front."""
    lines = written.split(b"\n")
    if lines[-1] != b"" or lines[0] != b"start" or set(lines[1:-1]) != {b"working"}:
        return [f"output file is not whole lines of the script: ...{written[-60:]!r}"]
    return []


def pipe_reader_sees_first_line(programs, name):
    """A reader of the pipe has the first line while the program runs on."""
    problems = []
    script_name, text = SCRIPTS[name]
    with tempfile.TemporaryDirectory() as work:
        proc = start(programs[name], write_script(work, script_name, text), subprocess.PIPE, work)
        ready, _, _ = select.select([proc.stdout], [], [], 3)
        first = os.read(proc.stdout.fileno(), 100) if ready else b""
        if first != b"start\n":
            problems.append(f"the reader had {first!r} after 3 s, not the first line")
        if proc.poll() is not None:
            problems.append(f"the program had ended, status {proc.returncode}")
        proc.send_signal(signal.SIGTERM)
        ended_by(proc, signal.SIGTERM, problems)
    return problems


def read_terminal(master, wanted, seconds):
    """What the terminal shows until it holds `wanted`, the program ends or time runs out."""
    seen = b""
    deadline = time.monotonic() + seconds
    while wanted not in seen and time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.1)
        if ready:
            try:
                chunk = os.read(master, 4096)
            except OSError:  # the program has ended and closed the terminal
                break
            if not chunk:
                break
            seen += chunk
    return seen


def on_terminal(programs, name, script_name, text, typed, wanted, stop):
    """The program runs on a pseudo-terminal: standard input and output."""
    problems = []
    with tempfile.TemporaryDirectory() as work:
        script = write_script(work, script_name, text)
        master, slave = pty.openpty()
        proc = subprocess.Popen([programs[name], script], cwd=work, env=environment(), stdin=slave, stdout=slave,
                                stderr=subprocess.PIPE, start_new_session=True)
        os.close(slave)
        seen = read_terminal(master, b"start\r\n", 3)
        if b"start\r\n" not in seen:
            problems.append(f"the terminal showed {seen!r} after 3 s, not the first line")
        if stop and proc.poll() is not None:
            problems.append(f"the program had ended, status {proc.returncode}")
        os.write(master, typed)
        seen += read_terminal(master, wanted.replace(b"\n", b"\r\n"), 5)
        if stop:
            proc.send_signal(stop)
        ended_by(proc, stop or 0, problems)
        seen += read_terminal(master, b"\0", 0.2)
        os.close(master)
    lines = seen.replace(b"\r\n", b"\n")
    if not lines.startswith(wanted):
        problems.append(f"the terminal showed {seen!r}")
    return problems


SCENARIOS = {
    "sigint-into-file": lambda p: signal_into_file(p, "line-interpreter", signal.SIGINT),
    "sigterm-into-file": lambda p: signal_into_file(p, "line-interpreter", signal.SIGTERM),
    "sighup-into-file": lambda p: signal_into_file(p, "line-interpreter", signal.SIGHUP),
    "sigterm-into-file-while-waiting": lambda p: signal_into_file(p, "semicolon-interpreter", signal.SIGTERM),
    "sigterm-into-file-while-printing": lambda p: signal_into_file(
        p, "line-interpreter", signal.SIGTERM, PRINTS_WITHOUT_END, whole_lines),
    "pipe-reader-sees-first-line": lambda p: pipe_reader_sees_first_line(p, "line-interpreter"),
    "terminal-line-interpreter": lambda p: on_terminal(
        p, "line-interpreter", "prog.a", PRINTS_THEN_RUNS, b"", b"start\n", signal.SIGINT),
    "terminal-semicolon-interpreter": lambda p: on_terminal(
        p, "semicolon-interpreter", "prog.semi", PRINTS_THEN_WAITS, b"Ada\n", b"start\nAda\nAda\n", None),
    "terminal-semicolon-interpreter-core": lambda p: on_terminal(
        p, "semicolon-interpreter-core", "prog.semi", 'LOG "start";\nLOG "second";\nEND;\n', b"",
        b"start\nsecond\n", None),
}


def main():
    args = sys.argv[1:]
    if args == ["--list"]:
        print(";".join(SCENARIOS))
        return 0
    programs, args = read_programs(args)
    problems = SCENARIOS[args[0]](programs)
    for problem in problems:
        print(f"FAIL {args[0]}: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
