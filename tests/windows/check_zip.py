#!/usr/bin/env python3
"""The Windows zip and the program in it, as a Windows user gets them.

Usage: tests/windows/check_zip.py ZIP ROBOT_EXE

The zip holds one folder, robot-VERSION-windows-x86_64/, with exactly robot.exe (the build's),
the shipped head.obj and wall7.bmp, LICENSE and README.txt (Windows line ends); robot.exe is a
Windows GUI program, stripped, that imports only DLLs Windows has, and carries every picture of
packaging/robot.ico as its icon and VERSION in its version resource. VERSION is read from
project() in CMakeLists.txt.
"""
import re
import subprocess
import sys
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from artifact_checks import ROOT, check, report, version  # noqa: E402

# DLLs of Windows itself that robot.exe may import (freeglut and the C++ runtime are linked in).
SYSTEM_DLLS = {"advapi32.dll", "gdi32.dll", "glu32.dll", "kernel32.dll", "msvcrt.dll",
               "opengl32.dll", "user32.dll", "winmm.dll"}
OBJDUMP = "x86_64-w64-mingw32-objdump"


def png_pictures(ico):
    """The PNG files inside an ICO: each directory entry's size and offset."""
    count = int.from_bytes(ico[4:6], "little")
    pictures = []
    for k in range(count):
        entry = ico[6 + 16 * k: 22 + 16 * k]
        size = int.from_bytes(entry[8:12], "little")
        offset = int.from_bytes(entry[12:16], "little")
        pictures.append(ico[offset: offset + size])
    return pictures


def main():
    zip_path, exe_path = Path(sys.argv[1]), Path(sys.argv[2])
    folder = f"robot-{version()}-windows-x86_64"
    check(zip_path.name == folder + ".zip", f"{zip_path.name} is not named {folder}.zip")
    expected = {"robot.exe", "head.obj", "wall7.bmp", "LICENSE", "README.txt"}
    with zipfile.ZipFile(zip_path) as archive:
        names = {n for n in archive.namelist() if not n.endswith("/")}
        check(names == {f"{folder}/{n}" for n in expected},
              f"the zip holds {sorted(names)}, not {folder}/ with {sorted(expected)}")
        read = lambda name: archive.read(f"{folder}/{name}")
        exe = read("robot.exe")
        check(exe == exe_path.read_bytes(), "the zip's robot.exe is not the build's")
        for name, source in [("head.obj", "data/head.obj"), ("wall7.bmp", "data/wall7.bmp"),
                             ("LICENSE", "LICENSE")]:
            check(read(name) == (ROOT / source).read_bytes(), f"{name} is not {source}")
        readme = read("README.txt")
        check(readme.count(b"\n") > 20 and readme.count(b"\n") == readme.count(b"\r\n"),
              "README.txt does not have Windows line ends throughout")
        text = readme.decode("ascii")
        for needed in [f"robot {version()}", "Esc", "head.obj", "wall7.bmp", "MIT",
                       f"robot-{version()}.tar.gz", "Ctrl-Z"]:
            check(needed in text, f"README.txt does not say {needed!r}")

    headers = subprocess.run([OBJDUMP, "-p", str(exe_path)], capture_output=True, text=True,
                             check=True).stdout
    check(re.search(r"^Subsystem\s+00000002\s+\(Windows GUI\)", headers, re.M) is not None,
          "robot.exe is not a Windows GUI program")
    dlls = {m.lower() for m in re.findall(r"DLL Name: (\S+)", headers)}
    check(dlls and dlls <= SYSTEM_DLLS, f"robot.exe imports {sorted(dlls - SYSTEM_DLLS)}")
    check({"opengl32.dll", "glu32.dll"} <= dlls, "robot.exe does not import OpenGL and GLU")
    symbols = subprocess.run([OBJDUMP, "-t", str(exe_path)], capture_output=True, text=True,
                             check=True).stdout
    check("no symbols" in symbols, "robot.exe is not stripped: it has a symbol table")
    # The version resource says project()'s version: each string is UTF-16, its name ended by
    # a NUL and padded to 4 bytes, then its value ended by a NUL.
    for field in ["FileVersion", "ProductVersion"]:
        utf16 = lambda text: re.escape(text.encode("utf-16-le"))
        pattern = utf16(field) + b"(?:\x00\x00){1,2}" + utf16(version()) + b"\x00\x00"
        check(re.search(pattern, exe) is not None, f"robot.exe's {field} is not {version()}")
    ico = (ROOT / "packaging/robot.ico").read_bytes()
    sides = [ico[6 + 16 * k] or 256 for k in range(int.from_bytes(ico[4:6], "little"))]
    check(ico[:4] == b"\0\0\1\0" and {16, 32, 48, 256} <= set(sides),
          f"packaging/robot.ico is not an icon of 16, 32, 48 and 256 pixels: {sides}")
    for k, picture in enumerate(png_pictures(ico)):
        check(picture.startswith(b"\x89PNG") and picture in exe,
              f"robot.exe does not carry picture {k} of packaging/robot.ico")

    return report("check_zip", zip_path)


if __name__ == "__main__":
    sys.exit(main())
