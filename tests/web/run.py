#!/usr/bin/env python3
"""Tests the web page in headless Chromium: the end-to-end cases through the
page, for each of their programs, and what only the page does (the canvas,
input typed while a run waits, Stop, a flood of output).

    tests/web/run.py PAGE_DIR [--wait asyncify] [--screenshot PNG] [--only SUBSTRING]

PAGE_DIR is what `./build.sh web` builds (build/web). The page is served as
`python3 -m http.server` serves it, with no cross-origin isolation headers.
tests/web/page_test.mjs drives the browser; this script picks the cases,
serves the page and compares what the page gave with what each case expects,
as tests/e2e/run_case.py compares a console run.

A case runs through the page when the page can give it all it needs: its
files, as the bytes that opening them gives, the script's name as the only
argument, standard input that the input box can hold, and nothing of the
console that a page has not (closed streams, an address-space limit, a
signal, the environment). The others are listed as skipped, with the reason.

With --wait asyncify the page runs the programs built for browsers without
JSPI. A run that runs out of stack there fails, and says too whether the page
showed the output that the run printed before it crashed.
"""
import argparse
import base64
import functools
import glob
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPOSITORY, "tests", "e2e"))
import run_case  # noqa: E402

# Header keys whose console setting a page cannot give.
CONSOLE_ONLY = {
    "stdin": "standard input closed",
    "stdout": "standard output closed",
    "stdout-to": "standard output to a file",
    "max-vm": "an address-space limit",
    "interrupt-after": "an interrupt signal",
}
STACK_EXHAUSTED = "Maximum call stack size exceeded"
LARGEST = 4 << 20  # bytes of script or input that the editor and the box take here


def text_for_page(data, what):
    """The bytes as the text that a text area holds, or a reason why not."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        return None, f"{what} is not UTF-8"
    if "\r" in text or "\0" in text:
        return None, f"{what} holds bytes that a text area changes"
    if len(data) > LARGEST:
        return None, f"{what} too large for the page"
    return text, None


def files_of(header, sections):
    """(name of the script, [(name, bytes)] of every file), or (None, reason).

    The files reach the page as a user's opened files do, as their bytes."""
    files = [(name, data) for kind, name, data in sections if kind == "file"]
    for source in header["source"]:
        with open(os.path.join(REPOSITORY, source), "rb") as f:
            files.append((os.path.basename(source), f.read()))
    args = header.get("args", "").split()
    if len(args) > 1:
        return None, "arguments beyond the script"
    name = args[0] if args else "prog.a"
    if not args and header["program"] != "line-interpreter":
        return None, "no script argument"
    if [file_name for file_name, _ in files].count(name) != 1:
        return None, "the script is no file of the case"
    if sum(len(data) for _, data in files) > LARGEST:
        return None, "the files too large for the page"
    return name, files


def job_for(path, header, sections):
    """What the page is to run for the case, or a reason to skip it."""
    for key, reason in CONSOLE_ONLY.items():
        if key in header:
            return None, reason
    if header["env"]:
        return None, "environment variables"
    name, files = files_of(header, sections)
    if name is None:
        return None, files
    stdin = b"".join(data for kind, _, data in sections if kind == "stdin")
    input_text, why = text_for_page(stdin, "standard input")
    if why:
        return None, why
    return {"case": os.path.relpath(path, REPOSITORY), "programs": header["program"].split(),
            "main": name, "files": [{"name": file_name, "base64": base64.b64encode(data).decode("ascii")}
                                    for file_name, data in files],
            "input": input_text, "timeout": float(header.get("timeout", 20))}, None


def crash_hid_output(program, result, header, sections):
    """Why a run that crashed did not show what it printed before, or None:
    its output must be the first lines of what the case expects, and some."""
    shown = base64.b64decode(result["stdout"]).split(b"\n")[:-1]
    expected = run_case.expected_of(header, sections, program).stdout.split(b"\n")
    if expected != [b""] and not shown:
        return "the crash showed none of the output printed before it"
    if expected[:len(shown)] != shown:
        return f"the output shown before the crash is not what was printed: {shown[-3:]!r}"
    return None


def compare(job, program, result, header, sections):
    """The failures of one run: empty when it gave what the case expects."""
    if result.get("error"):
        return [result["error"]]
    if result["state"] != "done":
        return [f"the run ended as {result['state']}: {result.get('status_text', '')}"]
    return run_case.failures_of(run_case.expected_of(header, sections, program), program, result["status"],
                                base64.b64decode(result["stdout"]), base64.b64decode(result["stderr"]))


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(directory):
    handler = functools.partial(QuietHandler, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("--wait", choices=["jspi", "asyncify"], default="jspi",
                        help="which build of the programs the page runs")
    parser.add_argument("--screenshot", help="where to save the page with a drawing")
    parser.add_argument("--only", help="run only the cases and checks whose name holds this")
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.page, "index.html")):
        sys.exit(f"{options.page}: no page here; build it with ./build.sh web")

    cases, skipped = {}, []
    for path in sorted(glob.glob(os.path.join(REPOSITORY, "tests", "cases", "**", "*.case"), recursive=True)):
        if options.only and options.only not in path:
            continue
        header, sections = run_case.parse(path)
        job, reason = job_for(path, header, sections)
        if job is None:
            skipped.append((os.path.relpath(path, REPOSITORY), reason))
        else:
            cases[job["case"]] = (job, header, sections)

    server = serve(options.page)
    url = f"http://127.0.0.1:{server.server_address[1]}/" + ("?wait=asyncify" if options.wait == "asyncify" else "")
    with tempfile.TemporaryDirectory() as work:
        jobs_file = os.path.join(work, "jobs.json")
        results_file = os.path.join(work, "results.json")
        with open(jobs_file, "w") as f:
            json.dump({"cases": [job for job, _, _ in cases.values()], "only": options.only, "wait": options.wait,
                       "screenshot": os.path.abspath(options.screenshot) if options.screenshot else None}, f)
        driver = subprocess.run(["node", os.path.join(HERE, "page_test.mjs"), url, jobs_file, results_file])
        if driver.returncode != 0 or not os.path.exists(results_file):
            sys.exit(f"the browser driver failed (status {driver.returncode})")
        with open(results_file) as f:
            results = json.load(f)
    server.shutdown()

    passed = failed = 0
    for result in results["cases"]:
        job, header, sections = cases[result["case"]]
        if STACK_EXHAUSTED in result.get("status_text", ""):
            hidden = crash_hid_output(result["program"], result, header, sections)
            failures = ["the run ran out of stack"] + ([hidden] if hidden else [])
        else:
            failures = compare(job, result["program"], result, header, sections)
        if failures:
            failed += 1
            print(f"FAIL {result['case']} ({result['program']})")
            for failure in failures:
                print("  " + failure.replace("\n", "\n  "))
        else:
            passed += 1
    for check in results["checks"]:
        if check["ok"]:
            passed += 1
            print(f"ok   {check['name']}")
        else:
            failed += 1
            print(f"FAIL {check['name']}: {check['message']}")
    for path, reason in skipped:
        print(f"skip {path}: {reason}")
    print(f"the page with the {options.wait} build of the programs:")
    print(f"web: {passed} passed, {failed} failed, {len(skipped)} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
