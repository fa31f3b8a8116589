"""What a CTest run did, case by case, from the JUnit report of `ctest --output-junit FILE`:
passed, skipped and failed, where CTest's own closing line counts a skipped case as passed.

    python3 ctest_counts.py REPORT.xml

The first line is "counts PASSED SKIPPED FAILED INSIDE"; then one line for each case that
skipped or failed, and for each passed case that skipped cases of its own (a Python module or a
whole GoogleTest executable run as one CTest case): INSIDE counts those inner cases. A case
CTest did not run for want of its executable or a required file failed (so CTest counts it);
one skipped by its own word (SKIP_RETURN_CODE, SKIP_REGULAR_EXPRESSION) or disabled, skipped."""

import re
import sys
import xml.etree.ElementTree as ElementTree

GTEST_SKIPPED = re.compile(r"^\[  SKIPPED \] (\S+) \(\d+ ms\)$", re.M)
GTEST_REASON = re.compile(r": Skipped\n(.*)")
# unittest writes the reason as Python's repr: in double quotes where it holds an apostrophe.
UNITTEST_SKIPPED = re.compile(r"^(\w+) \([\w.]+\) \.\.\. skipped (?:'(.*)'|\"(.*)\")$", re.M)
UNITTEST_TOTAL = re.compile(r"^(?:OK|FAILED) \(.*\bskipped=(\d+)", re.M)


def reason(case, output):
    """Why a case skipped, in its own words where it gave any."""
    for pattern in (GTEST_REASON, UNITTEST_SKIPPED):
        found = pattern.search(output)
        if found and found.group(found.lastindex).strip():
            return found.group(found.lastindex).strip()
    skipped = case.find("skipped")
    how = skipped.get("message", "") if skipped is not None else "disabled"
    said = [line.strip() for line in output.splitlines() if line.strip()]
    return "%s (%s)" % (said[-1], how) if said and how != "disabled" else how


def inner_skips(output):
    """The cases a passed case skipped inside itself: GoogleTest's and unittest's own reports."""
    names = GTEST_SKIPPED.findall(output)
    listed = ["%s (%s)" % (name, single or double) for name, single, double in UNITTEST_SKIPPED.findall(output)]
    totals = [int(n) for n in UNITTEST_TOTAL.findall(output)]
    # unittest's closing line holds the count even where a case's own line was broken up.
    unnamed = max(sum(totals) - len(listed), 0)
    return names + listed + ["(unnamed)"] * unnamed


def main(argv):
    if len(argv) != 2:
        print("usage: python3 ctest_counts.py REPORT.xml", file=sys.stderr)
        return 2
    passed = skipped = failed = inside = 0
    lines = []
    for case in ElementTree.parse(argv[1]).getroot().iter("testcase"):
        name = case.get("name")
        status = case.get("status")
        output = case.findtext("system-out") or ""
        skip = case.find("skipped")
        if status == "run":
            passed += 1
            inner = inner_skips(output)
            if inner:
                inside += len(inner)
                lines.append("passed, with %d of its own cases skipped: %s: %s" % (len(inner), name, ", ".join(inner)))
        elif status == "disabled" or (status == "notrun" and skip is not None
                                      and skip.get("message", "").startswith("SKIP_")):
            skipped += 1
            lines.append("skipped: %s: %s" % (name, reason(case, output)))
        else:
            failed += 1
            message = skip.get("message", "") if skip is not None else status
            lines.append("FAILED: %s%s" % (name, ": " + message if status == "notrun" else ""))
    print("counts %d %d %d %d" % (passed, skipped, failed, inside))
    for line in lines:
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
