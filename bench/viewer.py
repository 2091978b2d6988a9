#!/usr/bin/env python3
"""The viewer's benchmarks: robot measured side by side with its two baselines, and a Markdown
section of the figures (what `make bench-viewer` runs).

The baselines: the bare program (bench/bare.cpp: robot's window and timer, each frame only cleared
and swapped) and the same-drawing replica (bench/replica.cpp: exactly robot's OpenGL calls, which
bench_tests checks call for call, with nothing around them). The measuring is done by kept
tools; this script only starts them and turns their output into tables:

  startup       hyperfine: from process start to the first frame (the frame probe then ends
                the process), robot, replica and bare, shipped assets
  memory        peak resident size after the first full-screen frames (the frame probe's report)
  cadence       the intervals between frames around a stall of 500 ms (the frame probe holds up
                the event loop inside a swap, as a slow frame would)
  instructions  callgrind: the instructions of one full-screen frame, inside the function that
                draws it, the renderer on the program's own thread (LP_NUM_THREADS=0)
  frames        robot_bench (Google Benchmark): frame CPU time, robot's and the replica's drawn
                in turn, and the bare frame; reading the model file

Usage: bench/viewer.py [--smoke] [--only PART,...] BUILD_DIR OUT.md
Needs DISPLAY: an X server whose screen is the full-screen size to measure (`make
bench-viewer` runs this on a private Xvfb of 1920x1080x24). --smoke runs every part briefly
and only checks that it works: its figures mean nothing.
"""

import argparse
import json
import os
import re
import shlex
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

PARTS = ["startup", "memory", "cadence", "instructions", "frames"]
# The frame probe ends a start-up run after the first frame (drawn at 500 x 500), a memory run
# after the first full-screen frames.
MEMORY_FRAMES = 3
# The stall: after this frame, this long; the run ends at STALL_RUN_FRAMES. An interval under
# CATCH_UP_MS (half the timer's 50 ms) is a catch-up frame.
STALL_FRAME, STALL_MS, STALL_RUN_FRAMES, CATCH_UP_MS = 30, 500, 60, 25.0
# callgrind: one profile per frame; the median of frames 3 to 5 (the first ones compile the
# renderer's shaders).
INSTRUCTION_FRAMES = 6


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--smoke", action="store_true")
    parser.add_argument("--only", default=",".join(PARTS))
    parser.add_argument("build_dir", type=Path)
    parser.add_argument("out", type=Path)
    args = parser.parse_args()
    only = args.only.split(",")
    if any(part not in PARTS for part in only):
        parser.error("--only takes some of " + ",".join(PARTS))

    build = args.build_dir.resolve()
    bench = build / "bench"
    programs = {
        "robot": build / "robot",
        "replica": bench / "robot_replica",
        "bare": bench / "robot_bare",
    }
    shipped = bench / "assets" / "shipped"
    probe = bench / "libframe_probe.so"

    def probed(frames, **settings):
        """The environment that a run with the frame probe adds."""
        extra = {"LD_PRELOAD": str(probe), "ROBOT_BENCH_FRAMES": str(frames)}
        extra.update({"ROBOT_BENCH_" + k.upper(): str(v) for k, v in settings.items()})
        return extra

    def report_of(name, frames, tmp, **settings):
        """Runs a program once with the frame probe; its peak resident size and swap times."""
        report = Path(tmp) / "report"
        env = dict(os.environ, **probed(frames, report=report, **settings))
        subprocess.run([programs[name]], cwd=shipped, env=env, check=True, timeout=120)
        lines = [line.split() for line in report.read_text().splitlines()]
        report.unlink()
        swaps = [int(v) / 1e6 for k, v in lines if k == "swap"]
        return dict(lines)["peak_rss_kb"], swaps

    sections = []
    load_before = open("/proc/loadavg").read().split()[:3]
    with tempfile.TemporaryDirectory() as tmp:
        if "startup" in only:
            sections.append(startup(programs, shipped, probed, tmp, args.smoke))
        if "memory" in only:
            rounds = 1 if args.smoke else 5
            peaks = {n: [int(report_of(n, MEMORY_FRAMES, tmp)[0]) / 1024 for _ in range(rounds)]
                     for n in programs}
            sections.append(memory(peaks))
        if "cadence" in only:
            runs = {n: report_of(n, STALL_RUN_FRAMES, tmp, stall_frame=STALL_FRAME,
                                 stall_ms=STALL_MS)[1] for n in ("robot", "bare")}
            sections.append(cadence(runs))
        if "instructions" in only:
            sections.append(instructions(programs, shipped, probed, tmp, args.smoke))
        if "frames" in only:
            sections.append(frames(bench / "robot_bench", tmp, args.smoke))
    load_after = open("/proc/loadavg").read().split()[:3]

    head = ["## The viewer", ""]
    head.append(f"- taken {time.strftime('%Y-%m-%d %H:%M %Z')} by `bench/viewer.py`"
                + (" --smoke: figures not meaningful" if args.smoke else ""))
    head.append(f"- load average (1, 5, 15 min) before: {' '.join(load_before)}; "
                f"after: {' '.join(load_after)}")
    args.out.write_text("\n".join(head) + "\n\n" + "\n".join(sections))
    print(args.out.read_text())
    return 0


def startup(programs, shipped, probed, tmp, smoke):
    out = Path(tmp) / "startup.json"
    command = ["hyperfine", "--shell=none", "--style=basic", "--export-json", str(out)]
    command += ["--warmup", "0" if smoke else "3", "--runs", "2" if smoke else "30"]
    for name, program in programs.items():
        env = [f"{k}={v}" for k, v in probed(1).items()]
        command += ["--command-name", name,
                    shlex.join(["env", "-C", str(shipped)] + env + [str(program)])]
    subprocess.run(command, check=True)
    results = {r["command"]: r for r in json.loads(out.read_text())["results"]}
    ms = {name: r["median"] * 1e3 for name, r in results.items()}
    rows = ["### Start-up", "",
            "hyperfine, shipped assets: from process start to the first frame (drawn at "
            "500 × 500), after which the frame probe ends the process as Esc does. "
            f"{len(results['bare']['times'])} runs of each program.", "",
            "| program | median, ms | mean ± σ, ms | CPU (user + system), mean, ms "
            "| ÷ bare | ÷ replica |", "|---|---|---|---|---|---|"]
    for name, r in results.items():
        rows.append(f"| {name} | {ms[name]:.1f} | {r['mean'] * 1e3:.1f} ± {r['stddev'] * 1e3:.1f}"
                    f" | {(r['user'] + r['system']) * 1e3:.1f} | {ms[name] / ms['bare']:.3f} | "
                    + (f"{ms[name] / ms['replica']:.3f} |" if name == "robot" else " |"))
    return "\n".join(rows) + "\n"


def memory(peaks):
    mib = {name: statistics.median(values) for name, values in peaks.items()}
    rows = ["### Memory", "",
            f"Peak resident size (VmHWM) after {MEMORY_FRAMES} frames, the last ones full "
            f"screen; median of {len(peaks['bare'])} runs, MiB.", "",
            "| program | peak resident | above bare | above replica |", "|---|---|---|---|"]
    for name, value in mib.items():
        rows.append(f"| {name} | {value:.1f} | {value - mib['bare']:.2f} | "
                    + (f"{value - mib['replica']:.2f} |" if name == "robot" else " |"))
    return "\n".join(rows) + "\n"


def cadence(runs):
    rows = ["### Cadence after a stall", "",
            f"Intervals between frames, ms; the frame probe sleeps {STALL_MS} ms inside the "
            f"swap of frame {STALL_FRAME}, as a slow frame holds up the event loop.", "",
            "| program | median before the stall | the stalled interval | the next five "
            "| frames in the second after | intervals < 25 ms after |", "|---|---|---|---|---|---|"]
    for name, swaps in runs.items():
        gaps = [b - a for a, b in zip(swaps, swaps[1:])]
        # gaps[i] ends at swap i + 2 (counted from 1); the first two frames are drawn as the
        # window appears and goes full screen, not by the timer.
        before, stalled, after = gaps[2:STALL_FRAME - 1], gaps[STALL_FRAME - 1], gaps[STALL_FRAME:]
        in_second = sum(1 for t in swaps[STALL_FRAME:] if t - swaps[STALL_FRAME] < 1000)
        rows.append(f"| {name} | {statistics.median(before):.1f} | {stalled:.1f} | "
                    f"{', '.join(f'{g:.1f}' for g in after[:5])} | {in_second} | "
                    f"{sum(1 for g in after if g < CATCH_UP_MS)} of {len(after)} |")
    return "\n".join(rows) + "\n"


def instructions(programs, shipped, probed, tmp, smoke):
    # The function that draws each program's frame, as callgrind names it.
    frame_function = {"robot": "onDisplay()", "replica": "replicaFrame(int, int)",
                      "bare": "*drawBareFrame()"}
    per_frame = {}
    for name in ["bare"] if smoke else programs:
        profile = Path(tmp) / f"callgrind.{name}"
        function = frame_function[name]
        env = dict(os.environ, LP_NUM_THREADS="0", **probed(INSTRUCTION_FRAMES))
        subprocess.run(["valgrind", "--tool=callgrind", "--collect-atstart=no",
                        f"--toggle-collect={function}", f"--dump-after={function}",
                        f"--callgrind-out-file={profile}", programs[name]],
                       cwd=shipped, env=env, check=True, timeout=900,
                       stderr=subprocess.DEVNULL)
        totals = [int(re.search(r"^totals: (\d+)", Path(f"{profile}.{k}").read_text(),
                                re.M).group(1)) for k in range(3, INSTRUCTION_FRAMES)]
        per_frame[name] = statistics.median(totals)
    rows = ["### Instructions per frame", "",
            "callgrind, one full-screen frame with the shipped assets, counted inside the "
            "function that draws it, the renderer on the program's own thread; the median of "
            f"frames 3 to {INSTRUCTION_FRAMES - 1}. Counts move by under a thousand from run to "
            "run, whatever the load.", "",
            "| program | instructions per frame | ÷ bare | − replica |", "|---|---|---|---|"]
    for name, count in per_frame.items():
        rows.append(f"| {name} | {count:,.0f} | {count / per_frame['bare']:.2f} | "
                    + (f"{count - per_frame['replica']:,.0f} |" if name == "robot" else " |"))
    return "\n".join(rows) + "\n"


def frames(robot_bench, tmp, smoke):
    out = Path(tmp) / "frames.json"
    subprocess.run([robot_bench, f"--benchmark_out={out}", "--benchmark_out_format=json",
                    "--benchmark_enable_random_interleaving=true",
                    "--benchmark_report_aggregates_only=true",
                    "--benchmark_repetitions=" + ("2" if smoke else "12"),
                    "--benchmark_min_time=" + ("0.01" if smoke else "0.5")], check=True)
    data = json.loads(out.read_text())
    # Google Benchmark's aggregates over the repetitions: name -> aggregate -> run (the
    # names without the "/process_time" of MeasureProcessCPUTime).
    runs = {}
    for run in data["benchmarks"]:
        name = run["run_name"].removesuffix("/process_time")
        runs.setdefault(name, {})[run["aggregate_name"]] = run
    reps = runs["frame/bare"]["median"]["repetitions"]
    rows = ["### Frame cost", "",
            f"robot_bench (Google Benchmark), one window of {data['context']['window']} "
            f"set up by robot's own start-up routine; renderer: {data['context']['renderer']}. "
            "CPU time of the whole process (all threads) per frame, ms: the median over "
            f"{reps} repetitions (coefficient of variation). robot's frame and the replica's are "
            "drawn in turn and timed each on its own, so that the machine's other work falls "
            "on both alike.", "",
            "| model | robot `onDisplay` | same-drawing replica | robot ÷ replica |", "|---|---|---|---|"]
    bare = runs["frame/bare"]
    for model in ["shipped", "full"]:
        a = runs[f"alternate/{model}"]
        rows.append(f"| {model} | {a['median']['robot_ms']:.2f} ({a['cv']['robot_ms']:.1%}) | "
                    f"{a['median']['replica_ms']:.2f} ({a['cv']['replica_ms']:.1%}) | "
                    f"{a['median']['robot_per_replica']:.3f} ({a['cv']['robot_per_replica']:.1%}) |")
    rows += ["", f"A bare clear-and-swap frame: {bare['median']['cpu_time']:.2f} ms "
             f"({bare['cv']['cpu_time']:.1%})."]
    rows += ["", "### Loading", "",
             "robot_bench: `loadModel` reading the model file, ms per call, median over "
             f"{reps} repetitions (coefficient of variation).", "",
             "| model | CPU | wall |", "|---|---|---|"]
    for model in ["shipped", "full"]:
        r = runs[f"load/loadModel/{model}"]
        rows.append(f"| {model} | {r['median']['cpu_time']:.2f} ({r['cv']['cpu_time']:.1%}) | "
                    f"{r['median']['real_time']:.2f} |")
    return "\n".join(rows) + "\n"


if __name__ == "__main__":
    sys.exit(main())
