#!/bin/sh
# Fuzzes the two file readers for SECONDS each with the libFuzzer targets of BUILD_DIR (a build
# configured with -DROBOT_FUZZ=ON): fuzz_model reads every input as head.obj, fuzz_bmp as
# wall7.bmp. Each starts from the committed seeds and regression inputs in fuzz/; what it learns
# is kept in BUILD_DIR/fuzz-work/corpus-KIND, and what fails goes to BUILD_DIR/fuzz-work/findings-KIND/,
# never into fuzz/. Prints the executions of each target and exits non-zero on any finding.
# Then fuzzes robot-import model (fuzz_import) for SECONDS in fork mode, where a fault of the
# Open Asset Import Library is recorded and the run goes on, and runs robot-import on every
# input recorded: it exits non-zero unless robot-import survives each, with its one line.
# Usage: tools/scripts/fuzz.sh BUILD_DIR [SECONDS]
set -eu

top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
seconds=${2:-60}
work="$build/fuzz-work"

# The targets write each input to a file in TMPDIR: a directory in memory, removed at the end,
# with whatever a crashed target left in it.
scratch=$(mktemp -d /dev/shm/robot-fuzz.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

passed=0
failed=0
for kind in model bmp; do
    target="$build/fuzz/fuzz_$kind"
    corpus="$work/corpus-$kind"
    findings="$work/findings-$kind"
    log="$work/fuzz_$kind.log"
    # Inputs of the model reader are kept to 64 KiB, enough to pass every capacity (19,999 faces
    # take 40 KB): a run takes time in proportion to the input's length, and the fuzzer would
    # otherwise spend most of it on copies of the 260 KB head. CTest reads the committed head
    # whole when it replays the committed inputs.
    max_len=""
    [ "$kind" = model ] && max_len="-max_len=65536"
    mkdir -p "$corpus" "$findings"
    # The corpus directories: the first receives the new inputs; then the committed seeds, and
    # the inputs of faults found, once there are any, which are only read.
    set -- "$corpus" "$top/fuzz/corpus/$kind"
    if [ -d "$top/fuzz/regressions/$kind" ]; then
        set -- "$@" "$top/fuzz/regressions/$kind"
    fi
    echo "fuzz_$kind: fuzzing for $seconds s (log: $log)"
    # -timeout: an input that takes 10 s counts as a hang. -malloc_limit_mb: an allocation of
    # more than 64 MiB counts as a finding, since no input is near that large and neither reader
    # may allocate more than its file holds.
    if "$target" -max_total_time="$seconds" -timeout=10 -malloc_limit_mb=64 \
        -print_final_stats=1 $max_len \
        -dict="$top/fuzz/$kind.dict" -artifact_prefix="$findings/" \
        "$@" >"$log" 2>&1; then
        runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 runs in \2 s/p' "$log")
        echo "fuzz_$kind: $runs, no failure"
        passed=$((passed + 1))
    else
        echo "fuzz_$kind: FAILED; the end of its log:" >&2
        tail -n 60 "$log" >&2
        echo "fuzz_$kind: the failing inputs are in $findings/; once fixed, keep each in" \
            "fuzz/regressions/$kind/" >&2
        failed=$((failed + 1))
    fi
done
# Whether robot-import's standard error ($1) holds a sanitizer's report on robot-import's own
# code. The library is not instrumented: AddressSanitizer sees its faults only in the functions
# that it intercepts (strncmp and the like, frames without a source line), called by the library.
# A report whose stack, read from the fault outwards, reaches the library before any frame with
# a source line is the library's; robot-import ends its reading child by abort after it and says
# its line (tools/robot_import/guard.cpp).
ownReport() {
    grep -q 'runtime error' "$1" && return 0
    grep -q 'Sanitizer' "$1" || return 1
    ! awk '/^ *#[0-9]+ / {
               if ($0 ~ /libassimp/) { library = 1; exit }
               if ($0 ~ /\.(c|cc|cpp|h):[0-9]/) exit
           }
           END { exit !library }' "$1"
}

# robot-import model. Its target runs the library in its own process, so a fault of the library
# ends it: libFuzzer's fork mode runs it in child processes, records each crash, hang (5 s;
# honest inputs of this size take well under a second) and exhaustion of memory in
# findings-import/ and goes on. Such faults are the library's (docs/hardening.md lists those
# found); what counts is that robot-import, which reads in a child process of its own, survives
# each: ends with status 0, or with status 1 and its one line last, within its time limit, and
# without a sanitizer's report on its own code (ownReport, above). -close_fd_mask=3:
# robot-import's messages on every input would bury the log (the sanitizers' reports still
# reach it). No leak checks: the library may leave memory behind when it gives up on a file,
# which is no fault of robot-import's; the sanitizer build's tests look for leaks of
# robot-import's own. A text FBX file whose rewrite the library reads otherwise than
# the text is robot-import's fault: the target saves it in divergences-import/, and any fails the
# run.
kind=import
corpus="$work/corpus-$kind"
findings="$work/findings-$kind"
divergences="$work/divergences-$kind"
log="$work/fuzz_$kind.log"
rm -rf "$divergences"
mkdir -p "$corpus" "$findings" "$divergences"
echo "fuzz_$kind: fuzzing for $seconds s in fork mode (log: $log)"
# The watchdog's hangs (fuzz_import.cpp) go beside libFuzzer's findings.
if ASAN_OPTIONS=detect_leaks=0 ROBOT_FUZZ_HANGS="$findings" ROBOT_FUZZ_DIVERGENCES="$divergences" \
    timeout -k 10 $((seconds + 600)) "$build/fuzz/fuzz_$kind" \
    -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -max_total_time="$seconds" -timeout=5 -max_len=16384 -close_fd_mask=3 -detect_leaks=0 \
    -dict="$top/fuzz/$kind.dict" -artifact_prefix="$findings/" \
    "$corpus" "$top/fuzz/corpus/$kind" >"$log" 2>&1 ||
    # Fork mode exits with the status of its last job, a fault it ignored too: the run went
    # as it should when it came to its end.
    grep -q '^INFO: exiting: ' "$log"; then
    stats=$(grep '^#[0-9]*: cov:' "$log" | tail -n 1)
    echo "fuzz_$kind: ${stats:-no statistics in the log}"
    replay="$scratch/replay"
    recorded=0
    unsurvived=0
    for input in "$findings"/*; do
        [ -f "$input" ] || continue
        recorded=$((recorded + 1))
        rm -rf "$replay" && mkdir -p "$replay"
        model=$("$build/fuzz/import_unpack" "$input" "$replay")
        status=0
        ASAN_OPTIONS=detect_leaks=0 timeout 120 "$build/robot-import" model "$model" \
            -o "$replay/head.obj" --time-limit 5 >/dev/null 2>"$replay.err" || status=$?
        last=$(tail -n 1 "$replay.err")
        if [ "$status" -gt 1 ] || ownReport "$replay.err" ||
            { [ "$status" -eq 1 ] && [ "${last#robot-import: $model: }" = "$last" ]; }; then
            echo "fuzz_$kind: robot-import did not survive $input (status $status):" >&2
            cat "$replay.err" >&2
            unsurvived=$((unsurvived + 1))
        fi
    done
    for input in "$divergences"/*; do
        [ -f "$input" ] || continue
        echo "fuzz_$kind: the rewrite of the model file $input reads otherwise than its text" >&2
        unsurvived=$((unsurvived + 1))
    done
    if [ "$unsurvived" -eq 0 ]; then
        echo "fuzz_$kind: $recorded faults of the library recorded in $findings/;" \
            "robot-import survived each"
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
    fi
else
    echo "fuzz_$kind: FAILED; the end of its log:" >&2
    tail -n 60 "$log" >&2
    failed=$((failed + 1))
fi
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
