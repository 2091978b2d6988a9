#!/bin/sh
# The head of `make bench`'s results: the machine that every piece ran on.
set -eu
echo "# Benchmark results"
echo
echo "- taken $(date -u '+%Y-%m-%d %H:%M UTC') by \`make bench\`"
echo "- machine: $(nproc) cores ($(grep -m 1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')),"\
     "$(awk '/MemTotal/ { printf "%.1f", $2 / 1048576 }' /proc/meminfo) GiB memory, $(uname -srm)"
echo "- load average (1, 5, 15 min) at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
