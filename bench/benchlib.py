"""What the end-to-end benchmark scripts share: the test harness on the import path, and how a
series of measurements is printed."""

import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))


def ms(ns):
    return ns / 1e6


def summary(name, values, unit="ms"):
    print(f"{name}: median {statistics.median(values):.1f} {unit}, min {min(values):.1f}, "
          f"max {max(values):.1f} (n={len(values)})")
