#!/usr/bin/env bash
# Benchmark (not a test): installs all three formats from real-size archives (about
# 27 MB each) through the same code as the INSTALL click, and in the same run unpacks
# the same archives with unzip. Prints the best of a few rounds of each, their ratio,
# and the install's peak resident memory above the idle program against 2.5 times the
# largest archive.
#
# usage: tools/bench-install.sh [scratch-folder] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scratch=${1:-$(mktemp -d "${TMPDIR:-/tmp}/ov_bench.XXXXXX")}
rounds=${2:-5}
bundles=$scratch/bundles
build=$scratch/build

command -v unzip >/dev/null || { echo "unzip is missing: run tools/setup.sh"; exit 1; }

[ -d "$bundles" ] || tools/make-bench-bundles.sh "$bundles"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOV_BUILD_TESTS=OFF \
      -DLUMBRA_BUNDLES_DIR="$bundles" >/dev/null
cmake --build "$build" --target ov_bench_install -j3 >/dev/null
ls -l "$build"/resources/*.zip | awk '{printf "  %s %d bytes\n", $NF, $5}'

now() { date +%s.%N; }
: >"$scratch/results"

for round in $(seq "$rounds"); do
    rm -rf "$scratch/out" && mkdir "$scratch/out"
    read -r idle peak largest seconds <<<"$("$build/ov_bench_install" "$scratch/out/install")"

    start=$(now)
    for format in vst3 clap lv2; do
        mkdir -p "$scratch/out/unzip/.$format"
        unzip -o -q "$build/resources/$format.zip" -d "$scratch/out/unzip/.$format"
    done
    end=$(now)

    echo "$seconds $(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }') $((peak - idle)) $idle $largest" \
        | tee -a "$scratch/results" \
        | awk -v r="$round" '{ printf "round %d: install %.3f s, unzip %.3f s, peak %d KB above idle %d KB\n", r, $1, $2, $3, $4 }'
done
rm -rf "$scratch/out"

awk '
    NR == 1 || $1 < install { install = $1 }
    NR == 1 || $2 < unzip { unzip = $2 }
    $3 > growth { growth = $3 }
    { largest = $5 }
    END {
        printf "best install %.3f s, best unzip %.3f s: ratio %.2f (target at most 0.80)\n", install, unzip, install / unzip
        printf "peak above idle %d KB, limit 2.5 x largest archive = %d KB: %s\n", growth, 2.5 * largest, growth < 2.5 * largest ? "within" : "OVER"
    }' "$scratch/results"
