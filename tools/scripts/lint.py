#!/usr/bin/env python3
"""Static analysis of the project's own C++ code, as `make lint` runs it: run-clang-tidy (with
.clang-tidy and the directories' own) and cppcheck's project mode (with
tools/scripts/cppcheck-suppressions.txt and the marks in the code), on every source file that the given
CMake build directories compile. Exits with status 1 on any finding, 0 when both are clean.

Both tools take one compile database, and neither leaves out files by where they lie. What this
script adds, and only that: it joins the builds' databases into one (the sanitizer build
compiles a file that the normal build does not, and the normal build the benchmarks), taking
each file once, with the flags of the first build that compiles it; and it leaves out what lies
outside the checkout or inside a build directory (third-party and generated files).

Usage: tools/scripts/lint.py [-j JOBS] BUILD_DIR [BUILD_DIR...]
"""

import argparse
import json
import os
import subprocess
import sys

TOP = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def own_sources(build_dirs):
    """The compile commands of the checkout's own sources, one per file, in build order."""
    builds = [os.path.realpath(d) for d in build_dirs]
    entries = {}
    for build in builds:
        with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as db:
            for entry in json.load(db):
                source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
                generated = any(source.startswith(b + os.sep) for b in builds)
                if source.startswith(TOP + os.sep) and not generated and source not in entries:
                    entries[source] = dict(entry, file=source)
    return list(entries.values())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("build_dirs", nargs="+")
    args = parser.parse_args()

    entries = own_sources(args.build_dirs)
    if not entries:
        print("lint: no sources found in " + " ".join(args.build_dirs), file=sys.stderr)
        return 1
    db_dir = os.path.join(os.path.realpath(args.build_dirs[0]), "lint")
    os.makedirs(db_dir, exist_ok=True)
    with open(os.path.join(db_dir, "compile_commands.json"), "w", encoding="utf-8") as out:
        json.dump(entries, out, indent=1)

    print(f"lint: clang-tidy and cppcheck on {len(entries)} files", flush=True)
    tidy = subprocess.run(
        ["run-clang-tidy", "-clang-tidy-binary", "clang-tidy", "-p", db_dir, "-j", str(args.jobs),
         "-quiet", "-header-filter=^" + TOP + "/"],
        check=False,
    )
    cppcheck = subprocess.run(
        ["cppcheck", "--project=" + os.path.join(db_dir, "compile_commands.json"),
         "--enable=warning,performance,portability,style",
         "--library=googletest", "--library=opengl", "--library=posix", "--inline-suppr",
         "--suppressions-list=" + os.path.join(TOP, "tools", "scripts", "cppcheck-suppressions.txt"),
         "--error-exitcode=1", "--quiet", "-j", str(args.jobs),
         "--template={file}:{line}:{column}: {severity}: {message} [{id}]\\n{code}"],
        cwd=TOP,
        check=False,
    )
    for tool, result in (("clang-tidy", tidy), ("cppcheck", cppcheck)):
        print(f"lint: {tool}: {'clean' if result.returncode == 0 else 'FINDINGS'}")
    return 0 if tidy.returncode == 0 and cppcheck.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
