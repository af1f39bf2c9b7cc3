"""Runs one end-to-end suite (a test_*.py module here) as unittest does, verbosely, and tells
ctest how it went: 0 when it passed, 1 when a test failed or none ran, and 77 (the skip code
ctest is told of) when every test of the suite skipped itself, after a line of its own that
names the suite and the reasons, so that the run's summary lists the suite as skipped instead of
counting it as passed.

usage: python3 run_suite.py SUITE
"""

import sys
import unittest

SKIPPED = 77


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    suite_name = argv[1]
    suite = unittest.defaultTestLoader.loadTestsFromName(suite_name)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    # A class that skips itself in setUpClass is one entry of `skipped` and adds nothing to
    # testsRun; a skipped test is both.
    skipped_tests = sum(isinstance(test, unittest.TestCase) for test, _ in result.skipped)
    if result.testsRun - skipped_tests > 0:
        return 0
    if not result.skipped:
        print(f"{suite_name}: FAILED: the suite holds no test", file=sys.stderr)
        return 1
    reasons = sorted({reason for _, reason in result.skipped})
    print(f"{suite_name}: SKIPPED, the whole suite: {'; '.join(reasons)}")
    return SKIPPED


if __name__ == "__main__":
    sys.exit(main(sys.argv))
