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
  --- stdout        expected standard output, exact; a line {{elapsed}}
                    matches the elapsed-time line by its form
  --- stderr        a regular expression that standard error must match;
                    without it standard error must be empty when status is 0;
                    {{program}} in it stands for the name of the program run
FLAGS: "noeol" drops the final line feed of the section; "escaped" decodes
backslash escapes (\\n, \\r, \\t, \\0, \\xNN, \\\\) so that any bytes can be written;
"python" evaluates the section as a Python expression giving the text or
bytes (for large generated inputs).
"""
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

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

NO_TIME_LINE = ("semicolon-interpreter-core",)
ELAPSED = re.compile(rb"(?:\d+\.\d+|\d(?:\.\d+)?e[+-]\d{2,})")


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
        name = " ".join(parts[1:]) if kind == "file" else None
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
    expected_stdout = b""
    stderr_pattern = None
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
            elif kind == "stdout":
                expected_stdout = without_time_line(data) if program in NO_TIME_LINE else data
            elif kind == "stderr":
                stderr_pattern = data.decode("utf-8").strip().replace("{{program}}", re.escape(program))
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
    if plain is not None and stdout_matches(expected_stdout, proc.stdout) and (
            plain.returncode != proc.returncode or not stdout_matches(expected_stdout, plain.stdout)):
        failures.append(f"without -W: status {plain.returncode} and stdout {plain.stdout!r}, "
                        f"with it: status {proc.returncode} and stdout {proc.stdout!r}")
    if peak_mib is not None and peak_mib > float(header["max-rss"]):
        failures.append(f"peak memory {peak_mib:.1f} MiB, more than {header['max-rss']} MiB")
    want_status = header.get("status", "0")
    if want_status == "nonzero":
        if proc.returncode == 0:
            failures.append("expected a failure status, got 0")
    elif proc.returncode != expected_returncode(want_status):
        failures.append(f"status {proc.returncode}, expected {want_status}")
    if not stdout_to and not stdout_closed and not interrupted and not stdout_matches(expected_stdout, proc.stdout):
        failures.append(f"stdout differs\n--- expected\n{expected_stdout!r}\n--- actual\n{proc.stdout!r}")
    if stderr_pattern is not None:
        if not re.search(stderr_pattern, proc.stderr.decode("utf-8", "replace")):
            failures.append(f"stderr does not match {stderr_pattern!r}: {proc.stderr!r}")
    elif proc.returncode == 0 and proc.stderr:
        failures.append(f"unexpected stderr: {proc.stderr!r}")
    if failures:
        print(f"FAIL {case_path} ({program})")
        for f in failures:
            print(f)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
