#!/usr/bin/env python3
"""Runs one end-to-end case file and compares what the program did.

A case file starts with header lines "key: value":
  program:   line-interpreter | semicolon-interpreter | semicolon-interpreter-core,
             or several of them separated by spaces: the case then runs once
             for each, with the same expectations, and fails if any run fails
             (semicolon-interpreter-core prints no time line, so for it every
             {{elapsed}} line is left out of the expected standard output)
  args:      command-line arguments, split at spaces (default: none)
  status:    expected exit status (default 0); "nonzero" accepts any failure;
             a signal name such as SIGINT expects the end by that signal
  status PROGRAM: the expected exit status of that one program, in place of
             the status line (see "What differs per program" below)
  env:       NAME=VALUE, may repeat (line-interpreter gets SDL_VIDEODRIVER=dummy
             unless a case sets it)
  stdin:     "closed" runs the program with standard input closed
  stdout:    "closed" runs it with standard output closed; then only the
             status and standard error are checked
  stdout-to: a path (such as /dev/full) that receives standard output; then
             only the status and standard error are checked; "reader-gone"
             is a pipe whose reading end is closed, as after `| head`
  timeout:   seconds (default 20)
  max-rss:   MiB of peak resident memory the program may use, measured with
             GNU time; not checked in a sanitizer build (E2E_UNDER set)
  max-stack: KiB of stack the main thread may use (RLIMIT_STACK), for cases
             that must not depend on the user's stack limit
  max-vm:    MiB of address space the program may take (RLIMIT_AS), for
             cases that run out of memory; a sanitizer build (E2E_UNDER=asan),
             whose shadow memory needs far more, passes the case over
  interrupt-after: seconds after which the program, which must still be
             running and must have written some standard output by then, gets
             SIGINT as from Ctrl-C (expect it with "status: SIGINT"). Its
             standard input stays open, after the stdin section, until it ends,
             as at a terminal. Standard output is not compared; max-rss,
             stdin and stdout (closed) and stdout-to do not apply
  skip-under: a build kind (such as asan) whose test run, which sets
             E2E_UNDER to it, passes the case over
  source:    a repository file (such as examples/hello.a), copied into the
             working directory under its own name; may repeat
A case whose args hold -W (or --warnings) also runs without it, once, and
must then exit with the same status and print the same standard output:
the reports of -W change neither.
Then sections, each starting with a line "--- KIND [NAME] [FLAGS]":
  --- file NAME     a file written into the case's working directory
  --- stdin         standard input (default: empty)
  --- stdout [PROGRAM]  expected standard output, exact; a line {{elapsed}}
                    matches the elapsed-time line by its form
  --- stderr [PROGRAM]  a regular expression that standard error must match;
                    without it standard error must be empty when status is 0;
                    {{program}} in it stands for the name of the program run
FLAGS: "noeol" drops the final line feed of the section; "escaped" decodes
backslash escapes (\\n, \\r, \\t, \\0, \\xNN, \\\\) so that any bytes can be written;
"python" evaluates the section as a Python expression giving the text or
bytes (for large generated inputs).

What differs per program: a case that names several programs runs the same
files, arguments and input with each. Where one program ends differently,
its expectations are written under its name and the plain ones hold for the
others:
  status semicolon-interpreter-core: 1
  --- stdout                                 (the others)
  --- stdout semicolon-interpreter-core      (that program alone)
  --- stderr semicolon-interpreter-core
A program's own section of a stream replaces the plain one of that stream
for it; the plain sections of the other streams still hold for it (so a
program with no stderr section of either kind must leave standard error
empty when its status is 0). Every name must be one of the case's programs.

A failing run prints a unified diff of the expected and the actual lines of
each stream that differs. A line that is not UTF-8, or holds a tab, another
control character or trailing spaces, is shown as a Python bytes literal, and
a last line without its line feed is marked so.
"""
import difflib
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from typing import NamedTuple, Optional

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

NO_TIME_LINE = ("semicolon-interpreter-core",)
ELAPSED = re.compile(rb"(?:\d+\.\d+|\d(?:\.\d+)?e[+-]\d{2,})")
PER_PROGRAM = ("stdout", "stderr")  # the sections that may name the program they hold for
DIFF_CONTEXT = 3
DIFF_LIMIT = 60  # lines of a diff shown
DIFF_WINDOW = 1000  # lines of each side that difflib compares, from the first difference on
SHOWN_WIDTH = 300  # characters of a diff line shown


def decode_escapes(text):
    out = bytearray()
    i = 0
    raw = text.encode("utf-8")
    while i < len(raw):
        c = raw[i:i + 1]
        if c != b"\\":
            out += c
            i += 1
            continue
        nxt = raw[i + 1:i + 2]
        simple = {b"n": b"\n", b"r": b"\r", b"t": b"\t", b"0": b"\0", b"\\": b"\\"}
        if nxt in simple:
            out += simple[nxt]
            i += 2
        elif nxt == b"x":
            out.append(int(raw[i + 2:i + 4], 16))
            i += 4
        else:
            raise ValueError("bad escape in case file")
    return bytes(out)


def parse(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    header = {"env": [], "source": []}
    sections = []
    i = 0
    while i < len(lines) and not lines[i].startswith("--- "):
        line = lines[i]
        i += 1
        if not line.strip() or line.startswith("#"):
            continue
        key, _, value = line.partition(":")
        key, value = key.strip(), value.strip()
        if key in ("env", "source"):
            header[key].append(value)
        else:
            header[key] = value
    while i < len(lines):
        parts = lines[i][4:].split()
        i += 1
        body = []
        while i < len(lines) and not lines[i].startswith("--- "):
            body.append(lines[i])
            i += 1
        kind = parts[0]
        flags = set()
        while len(parts) > 1 and parts[-1] in ("noeol", "escaped", "python"):
            flags.add(parts.pop())
        if kind != "file" and len(parts) > (2 if kind in PER_PROGRAM else 1):
            raise ValueError(f"{path}: unexpected words after --- {kind}: {' '.join(parts[1:])}")
        name = " ".join(parts[1:]) if kind == "file" else (parts[1] if len(parts) > 1 else None)
        content = "\n".join(body) + ("" if "noeol" in flags or not body else "\n")
        if "python" in flags:
            value = eval(content)  # trusted: case files are part of the test suite
            data = value if isinstance(value, bytes) else value.encode("utf-8")
        elif "escaped" in flags:
            data = decode_escapes(content)
        else:
            data = content.encode("utf-8")
        sections.append((kind, name, data))
    return header, sections


def stdout_matches(expected, actual):
    exp_lines = expected.split(b"\n")
    act_lines = actual.split(b"\n")
    if len(exp_lines) != len(act_lines):
        return False
    for e, a in zip(exp_lines, act_lines):
        if e == b"{{elapsed}}":
            if not ELAPSED.fullmatch(a):
                return False
        elif e != a:
            return False
    return True


def without_time_line(expected):
    return b"\n".join(line for line in expected.split(b"\n") if line != b"{{elapsed}}")


class Expected(NamedTuple):
    """What a case expects of one program's run."""
    status: str
    stdout: bytes
    stderr: Optional[str]  # the pattern as written, {{program}} in it; None: empty when status is 0


def expected_of(header, sections, program):
    """The case's expectations for one of its programs: its own status and
    sections where it has them, the plain ones elsewhere."""
    plain = {kind: data for kind, name, data in sections if kind in PER_PROGRAM and name is None}
    own = {kind: data for kind, name, data in sections if kind in PER_PROGRAM and name == program}
    streams = plain | own
    stdout = streams.get("stdout", b"")
    stderr = streams.get("stderr")
    return Expected(header.get(f"status {program}", header.get("status", "0")),
                    without_time_line(stdout) if program in NO_TIME_LINE else stdout,
                    None if stderr is None else stderr.decode("utf-8").strip())


def misnamed(header, sections):
    """The program names of per-program sections and status lines that the case does not run."""
    named = [name for kind, name, _ in sections if kind in PER_PROGRAM and name]
    named += [key.split(None, 1)[1] for key in header if key.startswith("status ")]
    return [name for name in named if name not in header["program"].split()]


def lines_of(data):
    """The lines of the bytes, each with its line feed; the last one may lack it."""
    lines = [line + b"\n" for line in data.split(b"\n")]
    lines[-1] = lines[-1][:-1]
    return lines if lines[-1] else lines[:-1]


def shown(line):
    """A line as a diff shows it: plain text, or a bytes literal where the
    bytes are not UTF-8 or hold characters that a terminal hides."""
    body = line[:-1] if line.endswith(b"\n") else line
    try:
        text = body.decode("utf-8")
        plain = text.isprintable() and not text.endswith(" ")
    except UnicodeDecodeError:
        plain = False
    text = text if plain else repr(body)
    return text if line.endswith(b"\n") else text + "  [no line feed at the end]"


def elapsed_as_expected(expected, actual):
    """The actual lines with each elapsed-time line that stands where the
    expected lines have {{elapsed}}, counted from the start or the end, shown
    as {{elapsed}}, so that a diff does not list it."""
    actual = list(actual)
    n = min(len(expected), len(actual))
    for i in [*range(n), *range(-n, 0)]:
        line = actual[i].rstrip(b"\n")
        if expected[i].rstrip(b"\n") == b"{{elapsed}}" and ELAPSED.fullmatch(line):
            actual[i] = actual[i].replace(line, b"{{elapsed}}")
    return actual


def same_lead(a, b):
    """How many lines the two lists begin with in common."""
    return next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))


def line_diff(stream, expected, actual, expected_is="expected"):
    """The unified diff of the expected and the actual bytes of a stream, as lines of text."""
    exp = [shown(line) for line in lines_of(expected)]
    act = [shown(line) for line in elapsed_as_expected(lines_of(expected), lines_of(actual))]
    # Only the part from the first to the last differing line goes to difflib,
    # and no more of it than a reader looks at: a long output stays quick.
    start = max(0, same_lead(exp, act) - DIFF_CONTEXT)
    end = max(0, same_lead(exp[start:][::-1], act[start:][::-1]) - DIFF_CONTEXT)
    exp, act = exp[start:len(exp) - end], act[start:len(act) - end]
    cut = len(exp) > DIFF_WINDOW or len(act) > DIFF_WINDOW
    diff = list(difflib.unified_diff(exp[:DIFF_WINDOW], act[:DIFF_WINDOW], f"{expected_is} {stream}",
                                     f"actual {stream}", n=DIFF_CONTEXT, lineterm=""))
    diff = [renumbered(line, start) if line.startswith("@@") else line for line in diff]
    diff = [line if len(line) <= SHOWN_WIDTH else f"{line[:SHOWN_WIDTH]}... ({len(line)} characters)"
            for line in diff]
    if len(diff) > DIFF_LIMIT or cut:
        diff = diff[:DIFF_LIMIT] + ["... the rest of the diff is left out"]
    return diff


def renumbered(hunk, offset):
    """A hunk header of a diff of lines from offset on, with the lines' own numbers."""
    return re.sub(r"([-+])(\d+)", lambda m: f"{m.group(1)}{int(m.group(2)) + offset}", hunk, count=2)


def failures_of(expected, program, returncode, stdout, stderr, compare_stdout=True):
    """What is wrong with one run of a program, as lines for the reader: none when it passes."""
    failures = []
    if expected.status == "nonzero":
        if returncode == 0:
            failures.append("expected a failure status, got 0")
    elif returncode != expected_returncode(expected.status):
        failures.append(f"status {returncode}, expected {expected.status}")
    if compare_stdout and not stdout_matches(expected.stdout, stdout):
        failures += ["stdout differs:"] + line_diff("stdout", expected.stdout, stdout)
    if expected.stderr is not None:
        pattern = expected.stderr.replace("{{program}}", re.escape(program))
        if not re.search(pattern, stderr.decode("utf-8", "replace")):
            failures += ["stderr does not match its pattern:"] + line_diff(
                "stderr", expected.stderr.encode("utf-8") + b"\n", stderr, "pattern of")
    elif returncode == 0 and stderr:
        failures += ["unexpected stderr:"] + line_diff("stderr", b"", stderr)
    return failures


def measures_memory(header):
    return "max-rss" in header and "interrupt-after" not in header and not os.environ.get("E2E_UNDER")


def read_peak_mib(path):
    with open(path) as f:
        return int(f.read().split()[-1]) / 1024  # GNU time reports KiB


def expected_returncode(status):
    """The return code for a status written as a number or a signal name."""
    if status.startswith("SIG"):
        return -signal.Signals[status].value
    return int(status)


def skips_address_limit(header):
    return "max-vm" in header and os.environ.get("E2E_UNDER") == "asan"


def child_setup(closed, header):
    """What the child does before it runs the program, or None."""
    max_vm = header.get("max-vm")
    max_stack = header.get("max-stack")
    interrupted = "interrupt-after" in header
    if not closed and not max_vm and not max_stack and not interrupted:
        return None

    def setup():
        for fd in closed:
            os.close(fd)
        if max_vm:
            limit = int(float(max_vm) * 1024 * 1024)
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        if max_stack:
            limit = int(max_stack) * 1024
            resource.setrlimit(resource.RLIMIT_STACK, (limit, resource.getrlimit(resource.RLIMIT_STACK)[1]))
        if interrupted:
            # An ignored SIGINT, as a background job has, would be inherited.
            signal.signal(signal.SIGINT, signal.SIG_DFL)
    return setup


def collect(stream, chunks):
    """Reads the stream to its end, so that the program never waits on a full pipe."""
    while chunk := os.read(stream.fileno(), 65536):
        chunks.append(chunk)


def feed(stream, data):
    try:
        stream.write(data)
        stream.flush()
    except BrokenPipeError:
        pass  # the program ended without reading it all


def run_interrupted(argv, header, stdin_data, **popen_args):
    """Runs the program and sends it SIGINT after interrupt-after seconds.
    Returns the completed run and what was wrong at the interrupt, if anything."""
    proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, **popen_args)
    out, err = [], []
    threads = [threading.Thread(target=collect, args=(proc.stdout, out)),
               threading.Thread(target=collect, args=(proc.stderr, err)),
               threading.Thread(target=feed, args=(proc.stdin, stdin_data))]
    for thread in threads:
        thread.start()
    time.sleep(float(header["interrupt-after"]))
    problem = None
    if proc.poll() is not None:
        problem = f"ended before the interrupt, status {proc.returncode}"
    else:
        if not out:
            problem = "no standard output before the interrupt"
        proc.send_signal(signal.SIGINT)
    try:
        proc.wait(timeout=float(header.get("timeout", 20)))
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        problem = "still running long after the interrupt; killed"
    for thread in threads:
        thread.join()
    try:
        proc.stdin.close()
    except BrokenPipeError:
        pass
    return subprocess.CompletedProcess(argv, proc.returncode, b"".join(out), b"".join(err)), problem


WARNING_OPTIONS = ("-W", "--warnings")


def run_without_warnings(argv, header, stdin_data, **popen_args):
    """The same run without -W, for a case that gives it in front of the
    script and whose output is compared; None for any other case."""
    args = header.get("args", "").split()
    path_at = next((i for i, a in enumerate(args) if not a.startswith("-")), len(args))
    if not any(a in WARNING_OPTIONS for a in args[:path_at]):
        return None
    if any(k in header for k in ("interrupt-after", "stdout-to", "max-rss")) or header.get("stdout") == "closed":
        return None
    plain = argv[:len(argv) - len(args)] + [a for i, a in enumerate(args) if i >= path_at or a not in WARNING_OPTIONS]
    stdin_closed = header.get("stdin") == "closed"
    stdin = {} if stdin_closed else {"input": stdin_data}
    return subprocess.run(plain, **stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=float(header.get("timeout", 20)),
                          preexec_fn=child_setup([0] if stdin_closed else [], header), **popen_args)


def open_stdout_to(target):
    if target != "reader-gone":
        return open(target, "wb")
    read_end, write_end = os.pipe()
    os.close(read_end)
    return os.fdopen(write_end, "wb")


def main():
    args = sys.argv[1:]
    programs = {}
    while args and args[0] == "--program":
        name, _, exe = args[1].partition("=")
        programs[name] = exe
        args = args[2:]
    case_path = args[0]
    header, sections = parse(case_path)
    under = os.environ.get("E2E_UNDER")
    if under and under in header.get("skip-under", "").split():
        print(f"skipped under {under}: {case_path}")
        return 0
    if skips_address_limit(header):
        print(f"skipped under {under} (max-vm): {case_path}")
        return 0
    unknown = misnamed(header, sections)
    if unknown:
        print(f"FAIL {case_path}: expectations of {', '.join(unknown)}, which the case does not run")
        return 1
    failed = 0
    for program in header["program"].split():
        failed |= run_program(programs, program, case_path, header, sections)
    return failed


def run_program(programs, program, case_path, header, sections):
    """Runs the case with one program: 0 when it passes, 1 when it fails."""
    env = dict(os.environ)
    if program == "line-interpreter":
        env["SDL_VIDEODRIVER"] = "dummy"
    for item in header["env"]:
        k, _, v = item.partition("=")
        env[k] = v
    stdin_data = b""
    with tempfile.TemporaryDirectory() as work:
        for source in header["source"]:
            shutil.copy(os.path.join(REPOSITORY, source), work)
        for kind, name, data in sections:
            if kind == "file":
                target = os.path.join(work, name)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, "wb") as f:
                    f.write(data)
            elif kind == "stdin":
                stdin_data = data
        argv = [programs[program]] + header.get("args", "").split()
        rss_file = os.path.join(work, ".max-rss") if measures_memory(header) else None
        if rss_file:
            argv = ["/usr/bin/time", "-q", "-f", "%M", "-o", rss_file] + argv
        stdin_closed = header.get("stdin") == "closed"
        stdout_closed = header.get("stdout") == "closed"
        closed = [fd for fd, is_closed in ((0, stdin_closed), (1, stdout_closed)) if is_closed]
        stdout_to = header.get("stdout-to")
        out_file = open_stdout_to(stdout_to) if stdout_to else None
        interrupted = "interrupt-after" in header
        problem = None
        try:
            if interrupted:
                proc, problem = run_interrupted(argv, header, stdin_data, cwd=work, env=env,
                                                preexec_fn=child_setup([], header))
            else:
                stdin = {} if stdin_closed else {"input": stdin_data}
                proc = subprocess.run(argv, cwd=work, env=env, **stdin,
                                      stdout=None if stdout_closed else out_file or subprocess.PIPE,
                                      stderr=subprocess.PIPE,
                                      timeout=float(header.get("timeout", 20)),
                                      preexec_fn=child_setup(closed, header))
        finally:
            if out_file:
                out_file.close()
        peak_mib = read_peak_mib(rss_file) if rss_file else None
        plain = run_without_warnings(argv, header, stdin_data, cwd=work, env=env)
    failures = [problem] if problem else []
    expected = expected_of(header, sections, program)
    if plain is not None and stdout_matches(expected.stdout, proc.stdout) and (
            plain.returncode != proc.returncode or not stdout_matches(expected.stdout, plain.stdout)):
        failures.append(f"without -W: status {plain.returncode} and stdout {plain.stdout!r}, "
                        f"with it: status {proc.returncode} and stdout {proc.stdout!r}")
    if peak_mib is not None and peak_mib > float(header["max-rss"]):
        failures.append(f"peak memory {peak_mib:.1f} MiB, more than {header['max-rss']} MiB")
    failures += failures_of(expected, program, proc.returncode, proc.stdout,
                            proc.stderr, compare_stdout=not (stdout_to or stdout_closed or interrupted))
    if failures:
        print(f"FAIL {case_path} ({program})")
        for f in failures:
            print(f)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
