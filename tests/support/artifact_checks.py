"""What the checks of the built artifacts share (tests/windows/check_zip.py,
tests/release/check_release.py): the project's version, read from project() in CMakeLists.txt,
and findings gathered, printed and turned into the exit status."""
import re
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
failures = []


def version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"^project\(robot VERSION ([0-9.]+)", text, re.M).group(1)


def check(condition, message):
    """Notes `message` as a failure unless `condition`; returns `condition`."""
    if not condition:
        failures.append(message)
    return condition


def report(name, what):
    """Prints every failure and the verdict; the exit status: 1 on any failure, else 0."""
    for failure in failures:
        print("FAIL:", failure)
    print(f"{name}: {what}: " + ("failed" if failures else "fine"))
    return 1 if failures else 0
