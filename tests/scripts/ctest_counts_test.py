"""scripts/lib/ctest_counts.py on a small JUnit report as CTest writes it: each status counted
where it belongs, and every skipped case named with its reason, whichever quotes unittest put
around it."""

import os
import subprocess
import sys
import tempfile
import unittest

COUNTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib", "ctest_counts.py")

UNITTEST_OUTPUT = """test_a (__main__.A.test_a) ... ok
test_full_screen (__main__.Layout.test_full_screen) ... skipped 'no window manager'
test_focus (__main__.Focus.test_focus) ... skipped "the system's focus is elsewhere"
----------------------------------------------------------------------
Ran 3 tests in 1.0s

OK (skipped=2)
"""
GTEST_OUTPUT = """[ RUN      ] Paths.Count/avx
tests/x.cpp:12: Skipped
not on this processor
[  SKIPPED ] Paths.Count/avx (0 ms)
"""
REPORT = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="Linux" tests="5" failures="1" disabled="1" skipped="1">
  <testcase name="web_page" classname="web_page" time="1" status="run"><system-out>{unittest}</system-out></testcase>
  <testcase name="paths" classname="paths" time="1" status="run"><system-out>{gtest}</system-out></testcase>
  <testcase name="off" classname="off" time="0" status="disabled"><skipped message="Disabled"/></testcase>
  <testcase name="no_tool" classname="no_tool" time="0" status="notrun"><skipped message="SKIP_RETURN_CODE=77"/><system-out>no lintian here</system-out></testcase>
  <testcase name="broken" classname="broken" time="1" status="fail"><failure message="Failed"/></testcase>
</testsuite>
"""


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


class CountsTest(unittest.TestCase):
    def test_counts_and_names_every_skip(self):
        with tempfile.NamedTemporaryFile("w", suffix=".xml", delete=False) as report:
            report.write(REPORT.format(unittest=escape(UNITTEST_OUTPUT), gtest=escape(GTEST_OUTPUT)))
        try:
            result = subprocess.run([sys.executable, COUNTS, report.name], capture_output=True, text=True,
                                    check=True)
        finally:
            os.unlink(report.name)
        lines = result.stdout.splitlines()
        # two passed, the disabled and the self-skipped case skipped, the failure failed; three skipped inside
        self.assertEqual(lines[0], "counts 2 2 1 3")
        self.assertIn("passed, with 2 of its own cases skipped: web_page: test_full_screen (no window manager), "
                      "test_focus (the system's focus is elsewhere)", lines)
        self.assertIn("passed, with 1 of its own cases skipped: paths: Paths.Count/avx", lines)
        self.assertIn("skipped: off: Disabled", lines)
        self.assertIn("skipped: no_tool: no lintian here (SKIP_RETURN_CODE=77)", lines)
        self.assertIn("FAILED: broken", lines)
        self.assertNotIn("(unnamed)", result.stdout)


if __name__ == "__main__":
    unittest.main()
