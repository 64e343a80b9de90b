#!/usr/bin/env bash
# usage: run-fuzz.sh <fuzzer> <seconds> <seed-corpus> <dictionary> <artifact-folder>
# Runs the fuzz target for a bounded time on a scratch copy of the seed corpus, so the
# sources stay untouched; an input that crashes or hangs is kept in the artifact folder.
set -u
fuzzer=$1 seconds=$2 seeds=$3 dict=$4 artifacts=$5

scratch=$(mktemp -d "${TMPDIR:-/tmp}/ov_fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$artifacts"

"$fuzzer" "$scratch" "$seeds" \
    -dict="$dict" \
    -max_total_time="$seconds" \
    -timeout=5 \
    -max_len=8192 \
    -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" \
    -print_final_stats=1 >"$scratch/log" 2>&1
status=$?

# The whole log when something was found, else only the summary.
if [ "$status" -ne 0 ]; then cat "$scratch/log"; else tail -n 15 "$scratch/log"; fi
exit "$status"
