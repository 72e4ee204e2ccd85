#!/usr/bin/python3
"""The desktop tests' own runner: a crash of Nolta fails a case at once, whatever the case waits for; so do a
sanitizer's report and a Nolta that will not end on SIGTERM at the case's end; a signal the test sends is
no crash. Each row runs a case of its own through the runner and reads its exit status and output.

    harness_tests.py --nolta PATH --tools DIR
"""

import argparse
import os
import signal
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import desktop_tests  # noqa: E402
from desktop_tests import AWAY, Desktop  # noqa: E402
from nolta_session import wait_until  # noqa: E402

# Far longer than any row may take: a row still running when its check gives up did not fail at once.
NEVER = 600
GIVE_UP = 120


def started(s, nolta):
    d = Desktop(s, nolta)
    d.move(AWAY)
    d.start()
    return s.nolta.pid


def case_segfault_while_waiting(s, nolta):
    threading.Timer(0.5, os.kill, (started(s, nolta), signal.SIGSEGV)).start()
    wait_until(lambda: False, NEVER, "something that never shows")


def case_sanitizer_report_while_waiting(s, nolta):
    started(s, nolta)
    with open(s.nolta_output, "ab") as f:
        f.write(b"==1==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010\n")
    wait_until(lambda: False, NEVER, "something that never shows")


def case_stopped_at_the_end(s, nolta):
    os.kill(started(s, nolta), signal.SIGSTOP)


def case_killed_by_the_test(s, nolta):
    started(s, nolta)
    assert s.stop_nolta(signal.SIGKILL) == -signal.SIGKILL


CASES = {
    "segfault_while_waiting": (case_segfault_while_waiting, {}),
    "sanitizer_report_while_waiting": (case_sanitizer_report_while_waiting, {}),
    "stopped_at_the_end": (case_stopped_at_the_end, {}),
    "killed_by_the_test": (case_killed_by_the_test, {}),
}

# Each case, whether the runner passes it, and what its output must say.
ROWS = [
    ("segfault_while_waiting", False, ["ended by signal SIGSEGV", "NoltaCrashed", "-- the last lines of its log"]),
    ("sanitizer_report_while_waiting", False, ["wrote a sanitizer report", "heap-use-after-free"]),
    ("stopped_at_the_end", False, ["was still running 20 s after SIGTERM at the end of the case"]),
    ("killed_by_the_test", True, ["killed_by_the_test: passed"]),
]


def check(nolta, tools):
    failures = []
    for case, passes, expected in ROWS:
        try:
            done = subprocess.run([sys.executable, __file__, case, "--nolta", nolta, "--tools", tools],
                                  stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=GIVE_UP)
        except subprocess.TimeoutExpired:
            failures.append(f"{case}: still running after {GIVE_UP} s, so the runner waited out the case")
            continue
        said = done.stdout + done.stderr
        if (done.returncode == 0) != passes or done.returncode == desktop_tests.SKIPPED:
            failures.append(f"{case}: exit status {done.returncode}\n{said}")
        missing = [text for text in expected if text not in said]
        if missing:
            failures.append(f"{case}: {missing} not in the output:\n{said}")
        print(f"{case}: exit status {done.returncode}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if sys.argv[1:2] and sys.argv[1] in CASES:
        sys.exit(desktop_tests.main(CASES))
    parser = argparse.ArgumentParser()
    parser.add_argument("--nolta", required=True)
    parser.add_argument("--tools", required=True)
    args = parser.parse_args()
    sys.exit(check(os.path.abspath(args.nolta), os.path.abspath(args.tools)))
