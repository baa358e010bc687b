#!/usr/bin/env python3
"""Conversations with the language server: each case sends messages over a
pipe and holds the answers to what it expects, in order, each expected
message a part of the one it matches (objects by their keys, lists whole).
usage: conversation_test.py SERVER [CASE...]
       conversation_test.py --seeds DIR   (writes each case's stream, the
                                           fuzz target's seeds)"""
import json
import os
import subprocess
import sys
import tempfile

SERVER = sys.argv[1]
DOC = "main.a"


def frame(body):
    if isinstance(body, bytes):
        return body
    data = json.dumps(body, ensure_ascii=False).encode()
    return b"Content-Length: %d\r\n\r\n" % len(data) + data


def init(options=None, encodings=None):
    params = {"capabilities": {}}
    if encodings:
        params["capabilities"]["general"] = {"positionEncodings": encodings}
    if options:
        params["initializationOptions"] = options
    return [{"jsonrpc": "2.0", "id": 0, "method": "initialize", "params": params},
            {"jsonrpc": "2.0", "method": "initialized", "params": {}}]


def bye():
    return [{"jsonrpc": "2.0", "id": 99, "method": "shutdown"}, {"jsonrpc": "2.0", "method": "exit"}]


def request(id_, method, name=DOC, **params):
    params = {"textDocument": {"uri": "@" + name}, **params}
    return {"jsonrpc": "2.0", "id": id_, "method": method, "params": params}


def at(id_, method, line, character, name=DOC, **more):
    return request(id_, method, name, position={"line": line, "character": character}, **more)


def did_open(text, name=DOC):
    return {"jsonrpc": "2.0", "method": "textDocument/didOpen",
            "params": {"textDocument": {"uri": "@" + name, "languageId": "", "version": 1, "text": text}}}


def did_change(start, end, text, name=DOC):
    change = {"range": {"start": {"line": start[0], "character": start[1]},
                        "end": {"line": end[0], "character": end[1]}}, "text": text}
    return {"jsonrpc": "2.0", "method": "textDocument/didChange",
            "params": {"textDocument": {"uri": "@" + name, "version": 2}, "contentChanges": [change]}}


def diagnostics(name, lines):
    """The diagnostics published for a file, by the lines (from 0) they mark."""
    return {"method": "textDocument/publishDiagnostics",
            "params": {"uri": "@" + name,
                       "diagnostics": [{"range": {"start": {"line": n, "character": 0}}} for n in lines]}}


def answer(id_, result):
    return {"id": id_, "result": result}


def error(id_, code):
    return {"id": id_, "error": {"code": code}}


def span(l1, c1, l2, c2):
    return {"start": {"line": l1, "character": c1}, "end": {"line": l2, "character": c2}}


INIT_ANSWER = answer(0, {"capabilities": {"textDocumentSync": {"change": 2}}})
MAIN = "_int answer equ 6*7\n_include(lib.a)\nfunc greet\nlog(who)\n}\ngreet\nlog(answer)\nend\n"
LIB = "_str who equ \"world\"\nend\n"


def untitled(uri):
    """A misspelt word in a buffer that is no file, named by the client's
    language identifier: its diagnostic goes to that buffer."""
    return ({}, init() + [{"jsonrpc": "2.0", "method": "textDocument/didOpen",
                           "params": {"textDocument": {"uri": uri, "languageId": "line-dialect",
                                                       "version": 1, "text": "lgo\nend\n"}}}] + bye(),
            [INIT_ANSWER, {"method": "textDocument/publishDiagnostics",
                           "params": {"uri": uri, "diagnostics": [{"severity": 2}]}}], 0)


# name: (files on disk, messages sent, messages expected in order, exit status)
CASES = {
    "lifecycle": ({}, init() + bye(), [INIT_ANSWER, answer(99, None)], 0),
    "exit-without-shutdown": ({}, init() + [{"jsonrpc": "2.0", "method": "exit"}], [INIT_ANSWER], 1),
    "end-of-input-without-exit": ({}, init(), [INIT_ANSWER], 1),
    "before-initialize": (
        {}, [at(1, "textDocument/hover", 0, 0), did_open("lgo\nend\n")] + init() + bye(),
        [error(1, -32002), INIT_ANSWER, answer(99, None)], 0),
    "initialize-twice-and-after-shutdown": (
        {}, init() + [{"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {}},
                      {"jsonrpc": "2.0", "id": 2, "method": "shutdown"},
                      {"jsonrpc": "2.0", "id": 3, "method": "textDocument/hover", "params": {}},
                      {"jsonrpc": "2.0", "method": "exit"}],
        [INIT_ANSWER, error(1, -32600), answer(2, None), error(3, -32600)], 0),
    "unknown-method-and-cancel": (
        {}, init() + [{"jsonrpc": "2.0", "id": 1, "method": "no/such"},
                      {"jsonrpc": "2.0", "method": "no/such/notification"},
                      {"jsonrpc": "2.0", "method": "$/cancelRequest", "params": {"id": 1}},
                      {"jsonrpc": "2.0", "method": "$/setTrace", "params": {"value": "off"}}] + bye(),
        [INIT_ANSWER, error(1, -32601), answer(99, None)], 0),
    "malformed-messages": (
        {}, init() + [b"Content-Type: text/plain\r\n\r\n",
                      b"Content-Length: twelve\r\n\r\n",
                      b"no colon here\r\n\r\n",
                      b"Content-Length: 5\r\n\r\n{oops",
                      b"Content-Length: 11\r\n\r\n{\"a\": \"\xff\xfe\"}",
                      frame([1, 2]),
                      frame({"jsonrpc": "2.0", "id": {"no": 1}, "method": "shutdown"}),
                      frame({"jsonrpc": "2.0", "id": 5, "method": 7}),
                      {"jsonrpc": "2.0", "id": 6, "method": "textDocument/hover", "params": {}},
                      {"jsonrpc": "2.0", "id": 7, "method": "textDocument/hover",
                       "params": {"textDocument": {"uri": "file:///not/open.a"},
                                  "position": {"line": 0, "character": 0}}}] + bye(),
        [INIT_ANSWER] + [error(None, -32700)] * 5 + [error(None, -32600)] * 2 +
        [error(5, -32600), error(6, -32602), error(7, -32803), answer(99, None)], 0),
    "diagnostics-in-document-and-include": (
        {"lib.a": "_int n equ 1/0\nend\n"},
        init() + [did_open("log(a)\n_include(lib.a)\nlgo(b)\nend\n")] + bye(),
        [INIT_ANSWER, diagnostics("lib.a", [0]), diagnostics(DOC, [])], 0),
    "open-include-wins-over-disk": (
        {"lib.a": "end\n"},
        init() + [did_open("_include(lib.a)\nend\n"), did_open("lgo\nend\n", "lib.a")] + bye(),
        [INIT_ANSWER, diagnostics(DOC, []), diagnostics("lib.a", [0]),
         diagnostics("lib.a", [0]), diagnostics(DOC, [0])], 0),
    # Several diagnostics to a message, in the order of their lines, and
    # each file's at its own URI.
    "several-diagnostics-in-document-and-include": (
        {"lib.a": "_int n equ 1 * 2\n_int m equ 3 * 4\nend\n"},
        init() + [did_open("_int a equ 1 * 2\n_include(lib.a)\n_int b equ 3 * 4\n_int c equ 5 * 6\nend\n"),
                  did_change((2, 12), (2, 16), "")] + bye(),
        [INIT_ANSWER, diagnostics("lib.a", [0, 1]), diagnostics(DOC, [0, 2, 3]),
         diagnostics("lib.a", [0, 1]), diagnostics(DOC, [0, 3])], 0),
    "missing-include": (
        {}, init() + [did_open("_include(gone.a)\nend\n")] + bye(),
        [INIT_ANSWER, diagnostics(DOC, [0])], 0),
    # A device is never read: it could fill the server's memory.
    "include-of-a-device": (
        {}, init() + [did_open("_include(/dev/zero)\nend\n"), at(1, "textDocument/hover", 0, 2)] + bye(),
        [INIT_ANSWER, diagnostics(DOC, [0]), answer(1, {"contents": {"kind": "plaintext"}})], 0),
    "incremental-change": (
        {}, init() + [did_open("log(\"a\")\nend\n"), did_change((0, 1), (0, 2), "g"), did_change((0, 1), (0, 2), "o")] + bye(),
        [INIT_ANSWER, diagnostics(DOC, []), diagnostics(DOC, [0]), diagnostics(DOC, [])], 0),
    # é is one UTF-16 unit and two bytes; the emoji two units and four bytes.
    "utf16-positions": (
        {}, init() + [did_open("_str é😀 equ 1\nend\n"), did_change((0, 8), (0, 8), "x"),
                      request(1, "textDocument/documentSymbol")] + bye(),
        [INIT_ANSWER, answer(1, [{"name": "é😀x", "selectionRange": span(0, 5, 0, 9)}])], 0),
    "utf8-positions": (
        {}, init(encodings=["utf-8", "utf-16"]) + [
            did_open("_str é😀 equ 1\nend\n"), did_change((0, 11), (0, 11), "x"),
            request(1, "textDocument/documentSymbol")] + bye(),
        [answer(0, {"capabilities": {"positionEncoding": "utf-8"}}),
         answer(1, [{"name": "é😀x", "selectionRange": span(0, 5, 0, 12)}])], 0),
    "hover": (
        {"lib.a": LIB}, init() + [did_open(MAIN + "use(canvas)\n"), at(1, "textDocument/hover", 6, 6),
                                  at(2, "textDocument/hover", 3, 5), at(3, "textDocument/hover", 3, 1),
                                  at(4, "textDocument/hover", 7, 0), at(5, "textDocument/hover", 1, 13)] + bye(),
        [answer(1, {"contents": {"value": "_int answer = 42"}}),
         answer(2, {"contents": {"value": "_str who = world"}}),
         answer(3, {"contents": {"value": "log(value): prints a text, a variable's value or an arithmetic result"}}),
         answer(4, {"contents": {"value": "end: the program ends here; later lines are never read"}}),
         answer(5, None)], 0),
    "definition": (
        {"lib.a": LIB}, init() + [did_open(MAIN), at(1, "textDocument/definition", 5, 2),
                                  at(2, "textDocument/definition", 3, 5), at(3, "textDocument/definition", 1, 10),
                                  at(4, "textDocument/definition", 6, 1)] + bye(),
        [answer(1, {"uri": "@" + DOC, "range": span(2, 5, 2, 10)}),
         answer(2, {"uri": "@lib.a", "range": span(0, 5, 0, 8)}),
         answer(3, {"uri": "@lib.a", "range": span(0, 0, 0, 0)}),
         answer(4, None)], 0),
    "references-and-rename": (
        {"lib.a": LIB}, init() + [did_open(MAIN), at(1, "textDocument/references", 3, 5,
                                                     context={"includeDeclaration": True}),
                                  at(2, "textDocument/rename", 0, 7, newName="reply"),
                                  at(3, "textDocument/rename", 0, 1, newName="x")] + bye(),
        [answer(1, [{"uri": "@" + DOC, "range": span(3, 4, 3, 7)}, {"uri": "@lib.a", "range": span(0, 5, 0, 8)}]),
         answer(2, {"changes": {"@" + DOC: [{"range": span(0, 5, 0, 11), "newText": "reply"},
                                             {"range": span(6, 4, 6, 10), "newText": "reply"}]}}),
         error(3, -32803)], 0),
    "symbols-and-folding": (
        {"lib.a": LIB}, init() + [did_open(MAIN), request(1, "textDocument/documentSymbol"),
                                  request(2, "textDocument/foldingRange")] + bye(),
        [answer(1, [{"name": "answer", "kind": 13}, {"name": "greet", "kind": 12, "range": span(2, 5, 4, 1)}]),
         answer(2, [{"startLine": 2, "endLine": 4}])], 0),
    "semicolon-diagnostics-by-keyword-set": (
        {}, init({"semicolonKeywordSet": "core"}) + [
            did_open("LOG 1;\nINPUT x;\nEND;", "s.semi"),
            {"jsonrpc": "2.0", "method": "workspace/didChangeConfiguration",
             "params": {"settings": {"toyLanguageServer": {"semicolonKeywordSet": "full"}}}}] + bye(),
        [INIT_ANSWER, diagnostics("s.semi", [1]), diagnostics("s.semi", [])], 0),
    # A buffer that is no file yet: its language by the client's identifier.
    "untitled-document": untitled("untitled:Untitled-1"),
    # One whose name has folders: its findings stay its own.
    "untitled-document-in-a-folder": untitled("untitled:notes/Untitled-1"),
    # 100 MiB of log lines and a misspelt word at the very end.
    "hundred-mebibyte-document": (
        {}, lambda: init() + [did_open("log(x)\n" * (100 * 2**20 // 7) + "lgo\nend\n"),
                              at(1, "textDocument/hover", 100 * 2**20 // 7, 1)] + bye(),
        [INIT_ANSWER, diagnostics(DOC, [100 * 2**20 // 7]), answer(1, None), answer(99, None)], 0),
}


def labels(answer_):
    return sorted(item["label"] for item in answer_["result"]["items"])


# Completion is checked by the labels offered, not their order.
COMPLETIONS = [
    ("line", "_int n equ 1\nlog(n)\nend\n", DOC, (1, 0), {}, {"log", "_include", "canvas.create-line", "n"}, {"LOG"}),
    ("library", "use(canvas)\ncanvas.\nend\n", DOC, (1, 7), {},
     {"init-canvas", "loop-window", "create-line"}, {"log"}),
    ("semicolon-full", "LOG 1;END;", "s.semi", (0, 0), {}, {"LOG", "INPUT", "CLOSE", "_float"}, {"log"}),
    ("semicolon-core", "LOG 1;END;", "s.semi", (0, 0), {"semicolonKeywordSet": "core"},
     {"LOG", "END", "_str", "_num"}, {"INPUT", "CLOSE"}),
]


def resolve(value, folder):
    """Puts the folder's URI for a leading @."""
    if isinstance(value, str) and value.startswith("@"):
        return "file://" + folder + "/" + value[1:]
    if isinstance(value, dict):
        return {resolve(k, folder): resolve(v, folder) for k, v in value.items()}
    if isinstance(value, list):
        return [resolve(v, folder) for v in value]
    return value


def matches(expected, actual):
    if isinstance(expected, dict):
        return isinstance(actual, dict) and all(k in actual and matches(v, actual[k]) for k, v in expected.items())
    if isinstance(expected, list):
        return isinstance(actual, list) and len(expected) == len(actual) and all(
            matches(e, a) for e, a in zip(expected, actual))
    return expected == actual


def parse_stream(data):
    """Every message of the server's output; anything else is an error."""
    messages = []
    while data:
        head, sep, rest = data.partition(b"\r\n\r\n")
        assert sep, "output that is no message: %r" % data[:80]
        length = int(head.split(b":")[1])
        assert head.startswith(b"Content-Length: "), head
        messages.append(json.loads(rest[:length]))
        data = rest[length:]
    return messages


def converse(files, sent):
    with tempfile.TemporaryDirectory() as folder:
        for name, text in files.items():
            with open(os.path.join(folder, name), "w") as f:
                f.write(text)
        stream = b"".join(frame(resolve(m, folder)) for m in sent)
        run = subprocess.run([SERVER], input=stream, capture_output=True, timeout=60)
        return run.returncode, parse_stream(run.stdout), folder


def run_case(name, files, sent, expected, status):
    code, received, folder = converse(files, sent() if callable(sent) else sent)
    problems = [] if code == status else ["exit status %d, not %d" % (code, status)]
    position = 0
    for want in resolve(expected, folder):
        while position < len(received) and not matches(want, received[position]):
            position += 1
        if position == len(received):
            problems.append("missing, in order: " + json.dumps(want, ensure_ascii=False))
            break
        position += 1
    if problems:
        print("FAIL %s: %s\n  received: %s" % (name, "; ".join(problems), json.dumps(received, ensure_ascii=False)))
    return not problems


def run_completion(name, text, doc, place, options, offered, absent):
    sent = init(options) + [did_open(text, doc), at(1, "textDocument/completion", *place, name=doc)] + bye()
    _, received, _ = converse({}, sent)
    got = next((labels(m) for m in received if m.get("id") == 1), [])
    problems = sorted(offered - set(got)), sorted(absent & set(got))
    if problems[0] or problems[1]:
        print("FAIL completion-%s: missing %s, offered wrongly %s" % (name, *problems))
        return False
    return True


def write_seeds(folder):
    os.makedirs(folder, exist_ok=True)
    for name, (_, sent, _, _) in CASES.items():
        if callable(sent):
            continue  # too large for a seed
        with open(os.path.join(folder, "seed-" + name), "wb") as f:
            f.write(b"".join(frame(resolve(m, "/nonexistent")) for m in sent))


def run_closed_output():
    """A client that closes the server's output early: the server still
    follows its input to exit, and no signal ends it."""
    server = subprocess.Popen([SERVER], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    server.stdout.close()
    server.communicate(b"".join(frame(m) for m in init() + bye()), timeout=60)
    if server.returncode != 0:
        print("FAIL closed-output: exit status %d, not 0" % server.returncode)
        return False
    return True


def main():
    if SERVER == "--seeds":
        write_seeds(sys.argv[2])
        return 0
    wanted = set(sys.argv[2:])
    results = [run_case(n, *c) for n, c in CASES.items() if not wanted or n in wanted]
    results += [run_completion(*c) for c in COMPLETIONS if not wanted or "completion-" + c[0] in wanted]
    results += [run_closed_output()] if not wanted or "closed-output" in wanted else []
    print("%d of %d conversations as expected" % (sum(results), len(results)))
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
