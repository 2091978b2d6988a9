#!/usr/bin/env python3
"""The make targets that people are told about exist.

Every target that `make help` lists is a rule of the Makefile (`make -n TARGET` finds a way to
make it, running nothing but the recursive makes, which are dry runs too), every rule of the
Makefile that is not internal is listed, and every `make TARGET` that README.md shows (in code
spans and code blocks) is a target that `make help` lists.

Usage: make_targets.py SOURCE_DIR
"""
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def make(source, *arguments, env=None):
    return subprocess.run(["make", "--no-print-directory", "-C", str(source), *arguments],
                          capture_output=True, text=True, env=env)


def listed_targets(source):
    """The first word of each line of `make help` that describes a target."""
    result = make(source, "help")
    check(result.returncode == 0, f"make help failed:\n{result.stderr}")
    targets = []
    for line in result.stdout.splitlines():
        match = re.match(r"^\s+([a-z][a-z0-9-]*)\s{2,}\S", line)
        if match:
            targets.append(match.group(1))
    check(len(targets) >= 10, f"make help lists only {targets}")
    return targets


def rule_targets(source):
    """The targets that the Makefile itself declares rules for."""
    text = (source / "Makefile").read_text()
    return set(re.findall(r"^([a-z][a-z0-9-]*):(?!=)", text, re.M))


def readme_commands(source):
    """Every TARGET of a `make TARGET` in README.md's code spans and code blocks."""
    text = (source / "README.md").read_text()
    # Code blocks without their comments, which are words about the commands.
    code = [re.sub(r"#.*", "", block) for block in re.findall(r"```[a-z]*\n(.*?)```", text, re.S)]
    code += re.findall(r"`([^`\n]+)`", re.sub(r"```.*?```", "", text, flags=re.S))
    commands = set()
    for piece in code:
        commands.update(re.findall(r"(?:^|[\s;&(])make ([a-z][a-z0-9-]*)", piece, re.M))
    return commands


def main():
    source = Path(sys.argv[1]).resolve()
    listed = listed_targets(source)
    check(len(listed) == len(set(listed)), f"make help lists a target twice: {sorted(listed)}")
    rules = rule_targets(source)
    # A dry run that configures nothing: every build folder is a fresh, empty one.
    with tempfile.TemporaryDirectory() as work:
        folders = [f"{name}={work}/{name}" for name in
                   ("BUILD_DIR", "SANITIZE_DIR", "FUZZ_DIR", "WEB_DIR", "WINDOWS_DIR")]
        env = dict(os.environ, MAKEFLAGS="")
        for target in listed:
            check(target in rules, f"make help lists {target}, which the Makefile has no rule for")
            result = make(source, "-n", target, *folders, env=env)
            check(result.returncode == 0,
                  f"make -n {target} fails ({result.returncode}):\n{result.stderr[-1500:]}")
    unlisted = rules - set(listed)
    check(not unlisted, f"the Makefile's targets {sorted(unlisted)} are not in make help")
    commands = readme_commands(source)
    check({"run", "test"} <= commands, f"README.md shows no `make run` and `make test`: {commands}")
    for command in sorted(commands):
        check(command in listed, f"README.md shows `make {command}`, which make help does not list")
    for failure in failures:
        print("FAIL:", failure)
    print(f"make help: {len(listed)} targets; README.md: make {', make '.join(sorted(commands))}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
