#!/usr/bin/env python3
"""The importer benchmark: robot-import model on a sphere of about a million triangles (an OBJ
without normals that the benchmark writes), beside the libraries alone on the same file
(import_bench_libraries: the Open Asset Import Library's import with the importer's steps and
smooth normals, then meshoptimizer's simplification to the viewer's capacity). For scale, the
same without the library's normals: the least that any importer on these libraries does.

Times come from hyperfine, both commands in one run; peak memory (maximum resident set) from
GNU time's %M, the programs alternating, the median of the rounds. Then robot-import's peak
memory on the same sphere in every format of FORMATS, in bytes a triangle (target: at most
400), with where the library's part of it goes (import_bench_steps: the file read, then
each import step); robot-import's conversion of the binary FBX, which the benchmark writes
itself, must equal that of the OBJ. Writes its Markdown section to the output file and prints
it. The targets: robot-import takes at most 1.5 times the libraries' time and at most twice
their peak memory.

Usage: run.py --build BUILD_DIR [--out FILE] [--runs N] [--importer PATH]
"""
import argparse
import filecmp
import json
import os
import statistics
import subprocess
import sys
import tempfile
import zipfile

# The model: 1,000 segments x 500 rings, 500,002 vertices and 1,000,000 triangles, 40 MB.
SEGMENTS = 1000
RINGS = 500

# The targets, as ratios to the libraries alone.
TIME_TARGET = 1.5
MEMORY_TARGET = 2.0

# The most memory robot-import may use at its peak, in bytes a triangle of the model.
BYTES_PER_TRIANGLE_TARGET = 400

# The formats whose peak memory is measured, by the sphere file's extension: those that
# import_bench_sphere writes, then those that import_bench_export writes from its OBJ (binary
# FBX by the benchmark's own writer, the others by the library's own exporters), and the
# Collada file zipped (ZAE, deflated, as zip programs write it).
FORMATS = {"binary STL": "stl", "OBJ": "obj", "glTF (with its .bin)": "gltf",
           "GLB": "glb", "binary PLY": "ply", "Collada (DAE)": "dae",
           "Collada zipped (ZAE)": "zae", "FBX (binary)": "fbx", "FBX (ASCII)": "ascii.fbx",
           "3DS": "3ds"}
EXPORTED = ("glb", "ply", "dae", "fbx", "ascii.fbx", "3ds")

# The formats whose conversion must be the OBJ's, byte for byte: the benchmark's own writer
# keeps the OBJ's positions and triangles exactly, so any difference is a fault of the writer.
SAME_AS_OBJ = ("fbx",)


def peak_kib(command):
    """The peak resident set of one run of `command`, in KiB, from GNU time."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=True)
    return int(result.stderr.strip().splitlines()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the build directory")
    parser.add_argument("--out", help="the section's file (default: BUILD/bench-results/bench-import.md)")
    parser.add_argument("--runs", type=int, default=5, help="timed runs of each command")
    parser.add_argument("--importer", help="the robot-import to measure (default: BUILD's)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    importer = os.path.abspath(args.importer or os.path.join(build, "robot-import"))
    libraries = os.path.join(build, "bench", "import", "import_bench_libraries")
    sphere = os.path.join(build, "bench", "import", "import_bench_sphere")
    steps = os.path.join(build, "bench", "import", "import_bench_steps")
    exporter = os.path.join(build, "bench", "import", "import_bench_export")
    out = os.path.abspath(args.out or os.path.join(build, "bench-results", "bench-import.md"))
    os.makedirs(os.path.dirname(out), exist_ok=True)

    with tempfile.TemporaryDirectory(prefix="robot-import-bench-") as work:
        model = os.path.join(work, "sphere.obj")
        subprocess.run([sphere, str(SEGMENTS), str(RINGS), model], check=True)
        written = os.path.join(work, "head.obj")
        importer_command = [importer, "model", model, "-o", written]
        libraries_command = [libraries, model]
        bare_command = [libraries, "--no-normals", model]
        commands = {"robot-import": importer_command, "libraries": libraries_command,
                    "libraries, no normals": bare_command}

        times = os.path.join(work, "times.json")
        hyperfine = ["hyperfine", "--style", "basic", "--warmup", "1", "--runs", str(args.runs),
                     "--export-json", times]
        for name, command in commands.items():
            hyperfine += ["-n", name, " ".join(command)]
        subprocess.run(hyperfine, check=True)
        with open(times, encoding="utf-8") as f:
            results = {r["command"]: r for r in json.load(f)["results"]}

        peaks = {name: [] for name in commands}
        for _ in range(3):
            for name, command in commands.items():
                peaks[name].append(peak_kib(command))
        size = os.path.getsize(model)

        # Peak memory per format, and the library's steps.
        formats = []
        for label, extension in FORMATS.items():
            file = os.path.join(work, "sphere." + extension)
            if extension == "zae":
                with zipfile.ZipFile(file, "w", zipfile.ZIP_DEFLATED) as archive:
                    archive.write(os.path.join(work, "sphere.dae"), "sphere.dae")
            elif extension in EXPORTED:
                subprocess.run([exporter, model, file], check=True)
            elif not os.path.exists(file):
                subprocess.run([sphere, str(SEGMENTS), str(RINGS), file], check=True)
            converted = os.path.join(work, f"head-from-{extension}.obj")
            peak = peak_kib([importer, "model", file, "-o", converted]) * 1024
            if extension in SAME_AS_OBJ and not filecmp.cmp(converted, written, shallow=False):
                sys.exit(f"run.py: robot-import's conversion of the {label} sphere differs from "
                         "that of its OBJ")
            table = subprocess.run([steps, file], check=True, capture_output=True,
                                   text=True).stdout
            formats.append((label, peak, table))

    mine, baseline, bare = (results[name] for name in commands)
    time_ratio = mine["mean"] / baseline["mean"]
    memory = {name: statistics.median(values) / 1024 for name, values in peaks.items()}
    memory_ratio = memory["robot-import"] / memory["libraries"]

    # On a busy machine the wall time waits for the processor; the processor time does not.
    def cpu(r):
        return r["user"] + r["system"]

    def row(name, r):
        return (f"| {name} | {r['mean']:.2f} ± {r['stddev'] or 0:.2f} | {r['user']:.2f} | "
                f"{r['system']:.2f} | {memory[name]:.0f} |")

    report = "\n".join([
        "# Importer",
        "",
        f"robot-import model on a sphere of {2 * SEGMENTS * RINGS:,} triangles and "
        f"{2 + SEGMENTS * RINGS:,} vertices ({size / 1e6:.1f} MB OBJ, no normals), beside the "
        "libraries alone on the same file (assimp's import with the same steps and smooth "
        "normals, then meshoptimizer's simplification). "
        f"{args.runs} timed runs each after a warm-up (hyperfine); peak memory the median of 3.",
        "",
        "| program | wall s (mean ± sd) | user s | system s | peak MiB |",
        "| --- | --- | --- | --- | --- |",
        row("robot-import", mine),
        row("libraries", baseline),
        row("libraries, no normals", bare),
        "",
        f"- time: robot-import / libraries = {time_ratio:.2f} (target at most {TIME_TARGET}): "
        + ("met" if time_ratio <= TIME_TARGET else "NOT met"),
        f"- peak memory: robot-import / libraries = {memory_ratio:.2f} (target at most "
        f"{MEMORY_TARGET}): " + ("met" if memory_ratio <= MEMORY_TARGET else "NOT met"),
        f"- processor time (user + system): robot-import / libraries = "
        f"{cpu(mine) / cpu(baseline):.2f}; / libraries without normals = {cpu(mine) / cpu(bare):.2f}",
        f"- wall time: robot-import / libraries without normals = "
        f"{mine['mean'] / bare['mean']:.2f}; peak memory "
        f"{memory['robot-import'] / memory['libraries, no normals']:.2f}",
        "",
        f"Peak memory of robot-import model on the same sphere ({2 * SEGMENTS * RINGS:,} "
        "triangles) in each format (GNU time's maximum resident set, one run):",
        "",
        "| format | peak MiB | bytes a triangle | target |",
        "| --- | --- | --- | --- |",
    ] + [f"| {label} | {peak / 2**20:.0f} | {peak / (2 * SEGMENTS * RINGS):.0f} | "
         + ("met" if peak / (2 * SEGMENTS * RINGS) <= BYTES_PER_TRIANGLE_TARGET else "NOT met")
         + f" (at most {BYTES_PER_TRIANGLE_TARGET}) |" for label, peak, _ in formats] + [
        "",
        "Where the library's part goes (import_bench_steps: the heap held after each step, and "
        "the peak resident size during it above the start, in bytes a triangle):",
        "",
    ] + [f"{label}:\n\n{table}" for label, _, table in formats])
    with open(out, "w", encoding="utf-8") as f:
        f.write(report)
    print(report)
    return 0


if __name__ == "__main__":
    sys.exit(main())
