#!/usr/bin/env python3
"""What `make release` wrote, checked as a user who downloads it would find it.

Usage: tests/release/check_release.py --release DIR --build DIR --site DIR [--jobs N]

- The version is read from project() in CMakeLists.txt; the release holds exactly the Debian
  packages of that version for Debian 12 and 13 (named as backports are, robot_1.0~deb12_amd64.deb
  and robot_1.0~deb13_amd64.deb, each of the version its name says), the Windows zip, the web
  zip and the source tarball, and SHA256SUMS with the right checksum of each.
- Every artifact carries the MIT licence: the package's copyright file (Debian's format,
  Expat, with LICENSE's text), LICENSE in each zip and in the tarball.
- The packages' names and versions, their changelogs, `robot-import --version` and the download
  names in README.md say the same version.
- The web zip is the site (--site) and LICENSE, nothing of the build.
- The tarball is the committed tree under robot-VERSION/, and unpacked alone (no .git) it
  configures and builds robot with plain CMake.
"""
import argparse
import gzip
import hashlib
import io
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from artifact_checks import ROOT, check, report, version  # noqa: E402

# The Debian releases (VERSION_ID) that a release has a package for, each built on its own.
DEBIAN_RELEASES = (12, 13)


def deb_names(v):
    """Each Debian release's package of version v, by the name of the file."""
    return {f"robot_{v}~deb{n}_amd64.deb": f"{v}~deb{n}" for n in DEBIAN_RELEASES}


def licence_text():
    return (ROOT / "LICENSE").read_bytes()


def check_checksums(release, artifacts):
    lines = (release / "SHA256SUMS").read_text().splitlines()
    listed = {}
    for line in lines:
        digest, name = line.split(maxsplit=1)
        listed[name.lstrip("*")] = digest
    check(sorted(listed) == sorted(artifacts), f"SHA256SUMS lists {sorted(listed)}")
    for name, digest in listed.items():
        path = release / name
        if check(path.is_file(), f"SHA256SUMS names {name}, which is not there"):
            actual = hashlib.sha256(path.read_bytes()).hexdigest()
            check(actual == digest, f"SHA256SUMS: {name} has checksum {actual}, not {digest}")


def check_deb(path, v, package_version):
    fields = subprocess.run(["dpkg-deb", "-f", str(path), "Package", "Version"],
                            capture_output=True, text=True, check=True).stdout
    check("Package: robot\n" in fields and f"Version: {package_version}\n" in fields,
          f"{path.name} says {fields!r}, not robot {package_version}")
    tree = subprocess.run(["dpkg-deb", "--fsys-tarfile", str(path)], capture_output=True,
                          check=True).stdout
    with tarfile.open(fileobj=io.BytesIO(tree)) as archive:
        copyright_file = archive.extractfile("./usr/share/doc/robot/copyright").read().decode()
        changelog = gzip.decompress(
            archive.extractfile("./usr/share/doc/robot/changelog.gz").read()).decode()
    check(copyright_file.startswith(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"),
        "the copyright file is not in Debian's machine-readable format")
    check(re.search(r"^Files: \*\nCopyright: 2026 the robot authors\nLicense: Expat$",
                    copyright_file, re.M) is not None,
          "the copyright file does not give every file to the robot authors under Expat")
    # The licence paragraph: LICENSE's text from "Permission" on, one space in, "." for blank
    # lines.
    body = licence_text().decode()
    body = body[body.index("Permission"):].rstrip("\n")
    indented = "\n".join(" " + line if line else " ." for line in body.split("\n"))
    check(f"License: Expat\n{indented}\n" in copyright_file,
          "the copyright file does not hold LICENSE's text as its Expat licence")
    check(changelog.startswith(f"robot ({v}) "), "the package's changelog is not of " + v)


def zip_files(path):
    with zipfile.ZipFile(path) as archive:
        return {n: archive.read(n) for n in archive.namelist() if not n.endswith("/")}


def check_windows_zip(path, v):
    files = zip_files(path)
    folder = f"robot-{v}-windows-x86_64/"
    check(all(n.startswith(folder) for n in files), f"{path.name}: not all in {folder}")
    check(files.get(folder + "LICENSE") == licence_text(), f"{path.name} has no LICENSE")
    check(folder + "robot.exe" in files, f"{path.name} has no robot.exe")


def check_web_zip(path, v, site):
    files = zip_files(path)
    folder = f"robot-{v}-web/"
    site_files = {str(p.relative_to(site)): p.read_bytes() for p in site.rglob("*") if p.is_file()}
    expected = {folder + n: data for n, data in site_files.items()}
    expected[folder + "LICENSE"] = licence_text()
    check(sorted(files) == sorted(expected),
          f"{path.name} holds {sorted(files)}, not the site and LICENSE {sorted(expected)}")
    for name, data in expected.items():
        check(files.get(name) == data, f"{path.name}: {name} is not the site's")
    for needed in ["index.html", "robot.js", "robot.wasm", "head.obj", "wall7.bmp"]:
        check(folder + needed in files, f"{path.name} has no {needed}")
    build_files = [n for n in files
                   if re.search(r"(CMakeCache\.txt|CMakeFiles/|\.ninja|\.cmake|\.o)$", n)]
    check(not build_files, f"{path.name} holds files of the build: {build_files}")


def committed_files():
    result = subprocess.run(["git", "-C", str(ROOT), "ls-tree", "-r", "--name-only", "HEAD"],
                            capture_output=True, text=True)
    return set(result.stdout.split()) if result.returncode == 0 else None


def check_tarball(path, v, jobs):
    folder = f"robot-{v}/"
    with tarfile.open(path) as archive:
        members = archive.getmembers()
        names = {m.name[len(folder):] for m in members if m.isfile()}
        check(all(m.name.startswith(folder) or m.name + "/" == folder for m in members),
              f"{path.name}: not everything is under {folder}")
        check(not any("/.git/" in m.name or m.name.endswith("/.git") for m in members),
              f"{path.name} holds .git")
        committed = committed_files()
        if committed is not None:
            check(names == committed, f"{path.name} is not the committed tree: "
                  f"{sorted(names ^ committed)[:10]} differ")
        check(archive.extractfile(folder + "LICENSE").read() == licence_text(),
              f"{path.name} has no LICENSE")
        with tempfile.TemporaryDirectory() as tmp:
            # Python's safe extraction where it has it (3.11.4 on; Debian 12 has 3.11.2).
            if hasattr(tarfile, "data_filter"):
                archive.extractall(tmp, filter="data")
            else:
                archive.extractall(tmp)
            source, build = Path(tmp) / folder, Path(tmp) / "build"
            for command in (["cmake", "-S", str(source), "-B", str(build)],
                            ["cmake", "--build", str(build), "--target", "robot", "-j", str(jobs)]):
                result = subprocess.run(command, capture_output=True, text=True)
                if not check(result.returncode == 0,
                             f"the tarball: {' '.join(command)} failed:\n{result.stdout[-2000:]}"
                             f"{result.stderr[-2000:]}"):
                    return
            robot = build / "robot"
            check(robot.is_file() and os.access(robot, os.X_OK),
                  "the tarball's build made no robot")


def check_versions(build, v):
    importer = build / "robot-import"
    if check(importer.is_file(), f"{importer} is not built"):
        said = subprocess.run([str(importer), "--version"], capture_output=True, text=True).stdout
        check(v in said.split(), f"robot-import --version says {said!r}, not {v}")
    readme = (ROOT / "README.md").read_text()
    downloads = [*deb_names(v), f"robot-{v}-windows-x86_64.zip", f"robot-{v}-web.zip",
                 f"robot-{v}.tar.gz"]
    for name in downloads:
        check(name in readme, f"README.md does not name the download {name}")
    named = set(re.findall(r"robot[-_]([0-9]+(?:\.[0-9]+)+)[-_.~]", readme))
    check(named <= {v}, f"README.md names versions {sorted(named)}, not {v} alone")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--release", type=Path, required=True)
    parser.add_argument("--build", type=Path, required=True)
    parser.add_argument("--site", type=Path, required=True)
    parser.add_argument("--jobs", type=int, default=2)
    args = parser.parse_args()
    v = version()
    debs, windows = deb_names(v), f"robot-{v}-windows-x86_64.zip"
    web, source = f"robot-{v}-web.zip", f"robot-{v}.tar.gz"
    artifacts = [*debs, windows, web, source]
    present = sorted(p.name for p in args.release.iterdir())
    check(present == sorted(artifacts + ["SHA256SUMS"]), f"{args.release} holds {present}")
    check_checksums(args.release, artifacts)
    for deb, package_version in debs.items():
        if check((args.release / deb).is_file(), f"{args.release} has no {deb}"):
            check_deb(args.release / deb, v, package_version)
    check_windows_zip(args.release / windows, v)
    check_web_zip(args.release / web, v, args.site)
    check_versions(args.build, v)
    check_tarball(args.release / source, v, args.jobs)
    return report("check_release", args.release)


if __name__ == "__main__":
    sys.exit(main())
