#!/usr/bin/env bash
# Benchmark (not a test): builds the resource table from real-size bundles, about
# 27 MB of archive per format, and prints the time and peak memory of each step.
#
# usage: tools/bench-resource-table.sh [scratch-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scratch=${1:-$(mktemp -d "${TMPDIR:-/tmp}/ov_bench.XXXXXX")}
bundles=$scratch/bundles
build=$scratch/build

tools/make-bench-bundles.sh "$bundles"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOV_BUILD_TESTS=OFF \
      -DLUMBRA_BUNDLES_DIR="$bundles" >/dev/null
cmake --build "$build" --target ov_bundlezip ov_resgen >/dev/null

measure() { # measure <label> <command...>
    local label=$1
    shift
    /usr/bin/time -f '%e s, peak %M KB' "$@" >/dev/null 2>"$scratch/err" || { cat "$scratch/err"; exit 1; }
    printf '%-28s %s\n' "$label" "$(tail -n1 "$scratch/err")"
}

echo "bundles: $(du -sh "$bundles" | cut -f1) in $bundles"
for format in vst3 clap lv2; do
    measure "pack $format.zip" "$build/ov_bundlezip" "$build/resources/$format.zip" "$bundles/Lumbra.$format"
done
ls -l "$build"/resources/*.zip | awk '{printf "  %s %d bytes\n", $NF, $5}'

# The table itself: what a rebuild after a bundle change costs.
cmake --build "$build" --target "$build/resources/vst3.zip" "$build/resources/clap.zip" "$build/resources/lv2.zip" >/dev/null
measure "generate table (resgen)" bash -c "cd '$build' && ninja generated/BinaryData.h"
measure "compile + assemble table" bash -c "cd '$build' && ninja ov_resources"
measure "whole table from scratch" bash -c "cd '$build' && rm -f generated/* && ninja -j1 ov_resources"
ls -l "$build/libov_resources.a" | awk '{printf "  table library: %d bytes\n", $5}'
