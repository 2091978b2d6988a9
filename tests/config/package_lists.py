#!/usr/bin/env python3
"""The package lists of tools/scripts/install-deps.sh hold on the Debian release this runs on.

- Every group a make target or a script names is a group of install-deps.sh.
- Every package of every group is one that apt knows here, with a candidate to install
  (`apt-cache policy`), and a real package rather than a name that others only provide
  (`apt-cache show`).
- The fuzz group's clang runtime is the one of this release's clang: clang depends on clang-N,
  and libFuzzer and the sanitizers' runtimes of clang-N are libclang-rt-N-dev.
- The groups of `make test` bring python3, which the config and release checks run.

Usage: package_lists.py SOURCE_DIR
Exits with 77 (skipped) where there is no apt.
"""
import re
import shutil
import subprocess
import sys
from pathlib import Path

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(*command):
    return subprocess.run(command, capture_output=True, text=True)


def install_deps(source, *arguments):
    result = run(str(source / "tools/scripts/install-deps.sh"), *arguments)
    check(result.returncode == 0,
          f"install-deps.sh {' '.join(arguments)} failed:\n{result.stderr[-1500:]}")
    return result.stdout.split()


def named_groups(source):
    """Each rule of the Makefile with the groups its $(DEPS) lines name; and the groups the
    scripts name."""
    rules = {}
    rule = None
    for line in (source / "Makefile").read_text().splitlines():
        match = re.match(r"^([a-z][a-z0-9-]*):(?!=)", line)
        if match:
            rule = match.group(1)
        match = re.search(r"\$\(DEPS\) ([a-z0-9 -]+)", line)
        if match and rule:
            rules.setdefault(rule, []).extend(match.group(1).split())
    scripts = []
    for path in list((source / "tools/scripts").glob("*.sh")) + list(
            (source / "tests").rglob("*.sh")):
        for match in re.finditer(r"install-deps\.sh\"? ([a-z][a-z0-9 -]*)$",
                                 path.read_text(), re.M):
            scripts.extend((path.name, group) for group in match.group(1).split())
    return rules, scripts


def policies(packages):
    """For each package apt knows, its candidate version ("(none)" when none)."""
    result = run("apt-cache", "policy", *packages)
    candidates = {}
    name = None
    for line in result.stdout.splitlines():
        match = re.match(r"^(\S+):$", line)
        if match:
            name = match.group(1)
        match = re.match(r"^\s+Candidate: (\S+)", line)
        if match and name:
            candidates[name] = match.group(1)
    return candidates


def clang_major():
    """N of the clang-N that this release's clang depends on."""
    result = run("apt-cache", "depends", "clang")
    match = re.search(r"^\s+Depends: clang-(\d+)$", result.stdout, re.M)
    check(match is not None, f"apt-cache depends clang names no clang-N:\n{result.stdout}")
    return match.group(1) if match else None


def main():
    source = Path(sys.argv[1]).resolve()
    if not shutil.which("apt-cache") or not shutil.which("dpkg-query"):
        print("package_lists: SKIPPED: not a Debian system (no apt-cache)")
        return 77
    groups = install_deps(source, "--groups")
    check(len(groups) >= 10 and len(set(groups)) == len(groups),
          f"install-deps.sh --groups lists {groups}")
    rules, scripts = named_groups(source)
    check("test" in rules and "build" in rules, f"no install-deps groups found in the Makefile's "
          f"test and build rules: {sorted(rules)}")
    for rule, names in sorted(rules.items()):
        for group in names:
            check(group in groups, f"make {rule} names the group {group}, which install-deps.sh "
                  "does not have")
    for script, group in scripts:
        check(group in groups, f"{script} names the group {group}, which install-deps.sh "
              "does not have")

    lists = {group: install_deps(source, "--list", group) for group in groups}
    every = sorted({package for names in lists.values() for package in names})
    candidates = policies(every)
    # The real packages among them: `apt-cache show` has a record of each, and none of a name
    # that other packages only provide.
    shown = run("apt-cache", "show", "--no-all-versions", *every)
    real = set(re.findall(r"^Package: (\S+)$", shown.stdout, re.M))
    for group, names in lists.items():
        check(names, f"the group {group} has no packages")
        for package in names:
            candidate = candidates.get(package)
            if not check(candidate not in (None, "(none)"),
                         f"group {group}: apt knows no installable {package} here "
                         f"(candidate {candidate})"):
                continue
            check(package in real, f"group {group}: {package} is no real package here")

    major = clang_major()
    if major:
        runtime = f"libclang-rt-{major}-dev"
        check(runtime in lists.get("fuzz", []),
              f"clang here is clang-{major}, but the fuzz group is {lists.get('fuzz')}, "
              f"not with {runtime}")
    test_packages = {p for group in rules.get("test", []) for p in lists.get(group, [])}
    check("python3" in test_packages,
          f"make test's groups {rules.get('test')} do not bring python3")

    for failure in failures:
        print("FAIL:", failure)
    release = run("sh", "-c", ". /etc/os-release && echo \"$PRETTY_NAME\"").stdout.strip()
    print(f"package_lists: {len(groups)} groups, {len(every)} packages, on {release}; "
          f"clang-{major}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
