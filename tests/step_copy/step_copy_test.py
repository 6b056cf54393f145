#!/usr/bin/python3
# The step copy (tools/step_copy.py) on a small figure, figure.cpp: the copy
# and the names of each line's counters it makes are the expected ones
# (expected.copy, expected.steps.json), every line of the copy is the
# figure's line with each reported call naming that line and passing that
# line's counters, the copy parses, and the sources it refuses are refused.
#
#   tests/step_copy/step_copy_test.py   (Debian's python3, python3-clang-14)
import json
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import clang.cindex as ci

here = Path(__file__).resolve().parent
root = here.parents[1]
step_copy = root / "tools" / "step_copy.py"

# A reported call's `out`, as the copy writes it: its line, then its counters.
report = re.compile(r"::frame::platform::web::step\((\d+), out((?:, \w+)*)\)")


def make_copy(source, work):
    """The step copy of `source` (a path from `work`, where it runs) into
    work: its exit status, its complaints, the copy's path, the names'."""
    copy, names = work / "copy.cpp", work / "steps.json"
    done = subprocess.run(
        [sys.executable, step_copy, source, copy, names, "--", f"-I{here}"],
        cwd=work,
        capture_output=True,
        text=True,
    )
    return done.returncode, done.stderr, copy, names


class StepCopy(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory(prefix="step-copy-test.")
        self.addCleanup(scratch.cleanup)
        self.work = Path(scratch.name)

    def fixture_copy(self):
        (self.work / "figure.cpp").write_bytes((here / "figure.cpp").read_bytes())
        status, complaints, copy, names = make_copy("figure.cpp", self.work)
        self.assertEqual(status, 0, complaints)
        return copy.read_text(encoding="utf-8"), json.loads(names.read_text(encoding="utf-8"))

    def test_the_copy_and_the_names_are_the_expected_ones(self):
        copy, names = self.fixture_copy()
        self.assertEqual(copy, (here / "expected.copy").read_text(encoding="utf-8"))
        expected = json.loads((here / "expected.steps.json").read_text(encoding="utf-8"))
        self.assertEqual(names, expected)

    def test_each_line_stays_and_each_call_reports_its_own_line_and_counters(self):
        copy, names = self.fixture_copy()
        source = (here / "figure.cpp").read_text(encoding="utf-8").split("\n")
        lines = copy.split("\n")
        self.assertEqual(
            lines[:2], ['#include "frame/platform/web/step.hpp"', '#line 1 "figure.cpp"']
        )
        self.assertEqual(len(lines) - 2, len(source))
        reported = set()
        for number, (line, copied) in enumerate(zip(source, lines[2:]), start=1):
            self.assertEqual(report.sub("out", copied), line, f"line {number}")
            for at, values in report.findall(copied):
                self.assertEqual(int(at), number, f"a call on line {number}")
                counters = [name for name, _ in names[str(number)]]
                self.assertEqual(values.split(", ")[1:], counters, f"line {number}")
                reported.add(str(number))
        self.assertEqual(reported, set(names))

    def test_the_copy_parses(self):
        copy, _ = self.fixture_copy()
        # Beside the figure, so that its #line and includes hold.
        path = self.work / "figure.copy.cpp"
        path.write_text(copy, encoding="utf-8")
        unit = ci.Index.create().parse(
            str(path), args=["-xc++", "-std=c++20", f"-I{root}", f"-I{here}"]
        )
        errors = [str(d) for d in unit.diagnostics if d.severity >= ci.Diagnostic.Error]
        self.assertEqual(errors, [])

    def test_what_it_refuses(self):
        figure = '#include "console.hpp"\nint main(int c, char** v) {{ return run(c, v, {}); }}\n'
        cases = [
            ("no calls", "int main() { return 0; }\n", "no out.printf calls found"),
            ("no parse", "int main() { return rows; }\n", "undeclared identifier 'rows'"),
            (
                "one line, two sets of counters",
                figure.format(
                    '[](auto& out, int n) { out.printf("%d", n); '
                    'for (int i = 0; i < n; ++i) out.printf("%d", i); }'
                ),
                "source.cpp:2: two calls on one line see different counters",
            ),
        ]
        for what, text, complaint in cases:
            with self.subTest(what):
                (self.work / "source.cpp").write_text(text, encoding="utf-8")
                status, complaints, copy, names = make_copy("source.cpp", self.work)
                self.assertNotEqual(status, 0)
                self.assertIn(complaint, complaints)
                self.assertFalse(copy.exists() or names.exists(), "a copy of a refused source")


if __name__ == "__main__":
    unittest.main()
