#!/usr/bin/env python3
"""Times the language server over pipes, beside the interpreters' lexing.

usage: language_server.py --build BUILD [--repeat 51] [--update docs/performance.md]

For a 10,000-statement script of each dialect without mistakes (line:
declarations whose arithmetic is evaluated; semicolon: declarations and
their logs), and for the line generator's declare shape, where two lines
in three get a finding: the median time from a didOpen to its
publishDiagnostics, and from a one-character didChange to its
publishDiagnostics; the interpreter's own time on the same script without
its ending line, so that it lexes all of it and runs nothing. For 100,000
and 1,000,000 statements: the didOpen time per statement (linear time)
and the server's peak memory over its memory before the open, against the
script's size.
With --update the section "## Language server" of the report is written
anew; bench/report.py keeps that section when it writes the rest.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import run  # bench/run.py: the measuring tool of bench/c

BENCH = os.path.dirname(os.path.abspath(__file__))
SECTION = "## Language server"
# dialect: generator, file name, interpreter, its ending line, its environment
DIALECTS = {
    "line": ("line/generate.py", "prog.a", "line-interpreter/line-interpreter", "end\n",
             {"SDL_VIDEODRIVER": "dummy"}),
    "semicolon": ("semicolon/generate.py", "prog.s", "semicolon-interpreter/semicolon-interpreter", "END;\n", {}),
}


# The 10,000-statement scripts: dialect, shape; the timing targets hold for
# those without mistakes, where an edit's message is a handful of bytes.
EDITED = [("line", "arith-declare"), ("semicolon", "declare"), ("line", "declare")]
# The shapes and sizes of the rows on linear time and memory, by dialect.
LARGE = {"line": [("arith-declare", 1_000_000), ("declare", 100_000), ("declare", 1_000_000), ("log", 1_000_000)],
         "semicolon": [("declare", 100_000), ("declare", 1_000_000), ("log", 1_000_000)]}


class Server:
    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        self.send({"jsonrpc": "2.0", "id": 0, "method": "initialize", "params": {"capabilities": {}}})
        self.wait_for(lambda m: m.get("id") == 0)
        self.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})

    def send(self, message):
        data = json.dumps(message).encode()
        self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(data) + data)
        self.process.stdin.flush()

    def receive(self):
        length = None
        while True:
            line = self.process.stdout.readline()
            if line in (b"\r\n", b""):
                break
            if line.lower().startswith(b"content-length:"):
                length = int(line.split(b":")[1])
        return json.loads(self.process.stdout.read(length))

    def wait_for(self, test):
        while not test(message := self.receive()):
            pass
        return message

    def published(self, uri):
        return self.wait_for(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                             and m["params"]["uri"] == uri)

    def peak_kib(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            return next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))

    def close(self):
        self.send({"jsonrpc": "2.0", "id": 1, "method": "shutdown"})
        self.wait_for(lambda m: m.get("id") == 1)
        self.send({"jsonrpc": "2.0", "method": "exit"})
        self.process.wait(timeout=30)


def script(dialect, statements, folder, shape="declare"):
    generator, name = DIALECTS[dialect][:2]
    subprocess.run([sys.executable, os.path.join(BENCH, generator), shape, str(statements), folder], check=True)
    with open(os.path.join(folder, name)) as f:
        return os.path.join(folder, name), f.read()


def uri_for(path, dialect):
    return "file://" + os.path.splitext(path)[0] + (".a" if dialect == "line" else ".semi")


def timed_open(server, uri, text, found=None):
    start = time.perf_counter()
    server.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                 "params": {"textDocument": {"uri": uri, "languageId": "", "version": 1, "text": text}}})
    shown = server.published(uri)["params"]["diagnostics"]
    elapsed = time.perf_counter() - start
    if found is not None:
        found.append(len(shown))
    server.send({"jsonrpc": "2.0", "method": "textDocument/didClose", "params": {"textDocument": {"uri": uri}}})
    if shown:
        # Its diagnostics are cleared on closing: that message is read here,
        # or the next open would take it for its own.
        server.published(uri)
    return elapsed


def timed_changes(server, uri, text, repeat):
    server.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                 "params": {"textDocument": {"uri": uri, "languageId": "", "version": 1, "text": text}}})
    server.published(uri)
    line = text.count("\n") // 2
    times = []
    for i in range(repeat):
        # A space typed at the start of a middle line, then taken away.
        end = 0 if i % 2 == 0 else 1
        change = {"range": {"start": {"line": line, "character": 0}, "end": {"line": line, "character": end}},
                  "text": " " if i % 2 == 0 else ""}
        start = time.perf_counter()
        server.send({"jsonrpc": "2.0", "method": "textDocument/didChange",
                     "params": {"textDocument": {"uri": uri, "version": i + 2}, "contentChanges": [change]}})
        server.published(uri)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def interpreter_lexing(tools, build, dialect, path, text, repeat):
    """The interpreter on the script without its ending line: all of it is
    lexed, no program results, nothing runs. Its runs' median wall time and
    largest peak memory."""
    program, ending, env = os.path.join(build, DIALECTS[dialect][2]), DIALECTS[dialect][3], DIALECTS[dialect][4]
    unended = path + ".unended" + os.path.splitext(path)[1]
    with open(unended, "w") as f:
        f.write(text[: len(text) - len(ending)] if text.endswith(ending) else text)
    samples = [run.measure(tools, [program, unended], os.path.dirname(path), {**os.environ, **env})
               for _ in range(repeat)]
    return statistics.median(s.wall for s in samples), max(s.peak for s in samples)


def measure(build, repeat):
    server_path = os.path.join(build, "language-server", "toy-language-server")
    rows, large = [], []
    tools = run.compile_tools(os.path.join(build, "bench-tools"))
    with tempfile.TemporaryDirectory(prefix="bench-lsp-") as scratch:
        for dialect, shape in EDITED:
            folder = os.path.join(scratch, f"{dialect}-{shape}")
            os.makedirs(folder)
            path, text = script(dialect, 10_000, folder, shape)
            uri = uri_for(path, dialect)
            server = Server(server_path)
            found = []
            opened = statistics.median(timed_open(server, uri, text, found) for _ in range(repeat))
            changed = timed_changes(server, uri, text, repeat * 2 + 1)
            server.close()
            rows.append((dialect, shape, found[0], text.count("\n"), len(text), opened, changed,
                         interpreter_lexing(tools, build, dialect, path, text, repeat)[0]))
        for dialect in DIALECTS:
            for shape, statements in LARGE[dialect]:
                big_folder = os.path.join(scratch, f"{dialect}-{shape}-{statements}")
                os.makedirs(big_folder)
                path, text = script(dialect, statements, big_folder, shape)
                server = Server(server_path)
                before = server.peak_kib()
                seconds = timed_open(server, uri_for(path, dialect), text)
                peak = server.peak_kib() - before
                server.close()
                lexing = interpreter_lexing(tools, build, dialect, path, text, 1)[1]
                large.append((dialect, shape, statements, len(text), seconds, peak * 1024, lexing))
    return rows, large


def section(rows, large, repeat):
    out = [SECTION, "",
           f"Measured by `bench/language_server.py --repeat {repeat}` on {time.strftime('%Y-%m-%d')}, from the "
           "Release build: the server driven over pipes by the script, each time from the message sent to "
           "the `publishDiagnostics` received; medians of "
           f"{repeat} opens and {repeat * 2 + 1} changes (a space typed at the start of a middle line, "
           "then taken away). The interpreter's time is its whole run on the same script without its ending "
           "line, so that it lexes all of it and runs nothing (start-up included). The targets are for scripts "
           "without mistakes; the line `declare` shape writes its arithmetic with spaces, so that two lines "
           "in three hold a value that is the fourth word alone, each a finding: every message then carries "
           "all of them, and the time is that of the client reading and the server writing them.", "",
           "| dialect | shape | findings | lines | script KiB | didOpen ms | didChange ms | interpreter lexing ms "
           "| targets |",
           "|---|---|---:|---:|---:|---:|---:|---:|---|"]
    for dialect, shape, findings, lines, size, opened, changed, lexing in rows:
        met = "met" if opened <= 0.020 and changed <= 0.002 else "over"
        target = f"≤ 20 and ≤ 2: {met}" if findings == 0 else "none: a script full of mistakes"
        out.append(f"| {dialect} | {shape} | {findings:,} | {lines:,} | {size / 1024:.0f} | {opened * 1e3:.2f} | "
                   f"{changed * 1e3:.2f} | {lexing * 1e3:.2f} | {target} |")
    out += ["", "Larger scripts: the didOpen time per line, and the server's peak memory over its peak before "
            "the open, beside the interpreter's own peak when it lexes the same script.", "",
            "| dialect | shape | lines | script MiB | didOpen s | µs/line | server peak MiB | ÷ script | target "
            "| interpreter lexing peak MiB | ÷ script |",
            "|---|---|---:|---:|---:|---:|---:|---:|---|---:|---:|"]
    for dialect, shape, statements, size, seconds, peak, lexing in large:
        ratio = peak / size
        out.append(f"| {dialect} | {shape} | {statements:,} | {size / 2**20:.1f} | {seconds:.3f} | "
                   f"{seconds / statements * 1e6:.2f} | {peak / 2**20:.1f} | {ratio:.1f} | "
                   f"≤ 10 × script: {'met' if ratio <= 10 else 'over'} | {lexing / 2**20:.1f} | "
                   f"{lexing / size:.1f} |")
    over = [row for row in large if row[5] > 10 * row[3]]
    if over:
        out += ["", "Over the memory target: " + "; ".join(
            f"{d} {shape} at {n:,} lines, where the interpreter's own lexing already takes "
            f"{lexing / size:.1f} × the script and the server {(peak - lexing) / size:.1f} × more "
            "(the message, the document and the lexer's copy of it)"
            for d, shape, n, size, _, peak, lexing in over) + "."]
    return "\n".join(out) + "\n"


def section_of(path):
    """The language server's section of a report, to keep; empty for none."""
    try:
        with open(path) as f:
            text = f.read()
    except FileNotFoundError:
        return ""
    start = text.find("\n" + SECTION + "\n")
    if start < 0:
        return ""
    end = text.find("\n## ", start + 1)
    return text[start + 1: end + 1 if end >= 0 else len(text)]


def update(path, new_section):
    with open(path) as f:
        text = f.read()
    old = section_of(path)
    text = text.replace(old, new_section) if old else text.rstrip("\n") + "\n\n" + new_section
    with open(path, "w") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--repeat", type=int, default=51)
    parser.add_argument("--update", metavar="REPORT")
    args = parser.parse_args()
    rows, large = measure(os.path.abspath(args.build), args.repeat)
    text = section(rows, large, args.repeat)
    print(text)
    if args.update:
        update(args.update, text)


if __name__ == "__main__":
    main()
