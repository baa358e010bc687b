#!/usr/bin/env python3
"""Tests of the case runner: which expectations hold for which program, and
what a failing case prints."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_case  # noqa: E402

FULL, CORE = "semicolon-interpreter", "semicolon-interpreter-core"
TWO_PROGRAMS = f"""\
program: {FULL} {CORE}
args: prog.s
status {CORE}: 1
--- file prog.s
LOG "a";
--- stdout
a
{{{{elapsed}}}}
--- stdout {CORE}
--- stderr {CORE}
{{{{program}}}}: no program
"""


def parsed(text):
    with tempfile.NamedTemporaryFile("w", suffix=".case", delete=False) as f:
        f.write(text)
    try:
        return run_case.parse(f.name)
    finally:
        os.remove(f.name)


class ExpectationsPerProgram(unittest.TestCase):
    def test_each_program_gets_its_own_sections_and_the_plain_ones_elsewhere(self):
        header, sections = parsed(TWO_PROGRAMS)
        self.assertEqual(run_case.expected_of(header, sections, FULL), ("0", b"a\n{{elapsed}}\n", None))
        self.assertEqual(run_case.expected_of(header, sections, CORE), ("1", b"", "{{program}}: no program"))

    def test_a_plain_section_still_holds_for_a_program_with_its_own_of_another_stream(self):
        header, sections = parsed(f"program: {FULL} {CORE}\nstatus: 1\n--- stdout\na\n{{{{elapsed}}}}\n"
                                  f"--- stderr\nbad\n--- stdout {CORE} noeol\nb\n")
        self.assertEqual(run_case.expected_of(header, sections, FULL), ("1", b"a\n{{elapsed}}\n", "bad"))
        self.assertEqual(run_case.expected_of(header, sections, CORE), ("1", b"b", "bad"))

    def test_expectations_of_a_program_the_case_does_not_run_are_named(self):
        header, sections = parsed(f"program: {FULL}\nstatus line-interpreter: 1\n--- stdout {CORE}\n")
        self.assertEqual(run_case.misnamed(header, sections), [CORE, "line-interpreter"])

    def test_a_name_where_the_section_takes_none_is_an_error(self):
        with self.assertRaises(ValueError):
            parsed(f"program: {FULL}\n--- stdin {FULL}\n")


class LineDiff(unittest.TestCase):
    def test_hidden_differences_are_shown_plainly(self):
        cases = [  # expected, actual, the lines that the diff must hold
            (b"a\nb\n", b"a\nb  \n", ["-b", "+b'b  '"]),
            (b"a\nb\n", b"a\nb", ["-b", "+b  [no line feed at the end]"]),
            (b"x\n", b"\xff\n", ["-x", "+b'\\xff'"]),
            (b"x\n", b"\tx\n", ["-x", "+b'\\tx'"]),
            (b"x\r\n", b"x\n", ["-b'x\\r'", "+x"]),
            (b"", b"late\n", ["+late"]),
        ]
        for expected, actual, lines in cases:
            with self.subTest(expected=expected, actual=actual):
                diff = run_case.line_diff("stdout", expected, actual)
                self.assertEqual(diff[:2], ["--- expected stdout", "+++ actual stdout"])
                for line in lines:
                    self.assertIn(line, diff)

    def test_the_elapsed_line_is_no_difference(self):
        diff = run_case.line_diff("stdout", b"one\n{{elapsed}}\n", b"two\n0.000123\n")
        self.assertEqual(diff[2:], ["@@ -1,2 +1,2 @@", "-one", "+two", " {{elapsed}}"])

    def test_an_elapsed_line_without_its_line_feed_is_still_marked(self):
        diff = run_case.line_diff("stdout", b"one\n{{elapsed}}\n", b"one\n0.5")
        self.assertIn("+{{elapsed}}  [no line feed at the end]", diff)

    def test_a_long_output_gives_its_own_line_numbers_and_a_short_diff(self):
        expected = b"".join(b"%d\n" % i for i in range(100_000))
        actual = expected.replace(b"\n70000\n", b"\nseventy thousand\n")
        diff = run_case.line_diff("stdout", expected, actual)
        self.assertEqual(diff[2], "@@ -69998,7 +69998,7 @@")
        self.assertEqual(len(diff), 3 + 7 + 1)
        everything = run_case.line_diff("stdout", expected, b"x\n" + expected[:-1])
        self.assertLessEqual(len(everything), run_case.DIFF_LIMIT + 1)
        self.assertEqual(everything[-1], "... the rest of the diff is left out")


class FailingCase(unittest.TestCase):
    """The runner, from the command line, on a case for two stand-in programs."""

    def stand_in(self, folder, name, script):
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + script)
        os.chmod(path, 0o755)
        return f"{name}={path}"

    def test_only_the_failing_program_is_reported_with_a_diff_per_stream(self):
        with tempfile.TemporaryDirectory() as folder:
            programs = [self.stand_in(folder, FULL, "printf 'a\\n0.25\\n'\n"),
                        self.stand_in(folder, CORE, "printf 'a\\n'; echo 'core: oops' >&2; exit 1\n")]
            case = os.path.join(folder, "two.case")
            with open(case, "w") as f:
                f.write(TWO_PROGRAMS)
            args = [a for p in programs for a in ("--program", p)]
            done = subprocess.run([sys.executable, os.path.join(HERE, "run_case.py")] + args + [case],
                                  capture_output=True, text=True)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout, textwrap.dedent(f"""\
            FAIL {case} ({CORE})
            stdout differs:
            --- expected stdout
            +++ actual stdout
            @@ -0,0 +1 @@
            +a
            stderr does not match its pattern:
            --- pattern of stderr
            +++ actual stderr
            @@ -1 +1 @@
            -{{{{program}}}}: no program
            +core: oops
            """))


if __name__ == "__main__":
    unittest.main()
