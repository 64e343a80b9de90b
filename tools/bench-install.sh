#!/usr/bin/env bash
# Benchmark (not a test): installs all three formats from real-size archives (70 MB
# libraries of real machine code, about 26 MB deflated) through the same code as the
# INSTALL click, checksums included. In the same run, alternating with it, the same
# archives are unpacked with unzip and the unpacked bundles copied with cp. Prints the
# median of each, the install's ratio to both, and the install's peak resident memory
# above the idle program against 1.5 times the largest unpacked bundle.
#
# usage: tools/bench-install.sh [scratch-folder] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scratch=${1:-$(mktemp -d "${TMPDIR:-/tmp}/ov_bench.XXXXXX")}
rounds=${2:-9}
bundles=$scratch/bundles
build=$scratch/build

command -v unzip >/dev/null || { echo "unzip is missing: run tools/setup.sh"; exit 1; }

[ -d "$bundles" ] || tools/make-bench-bundles.sh "$bundles"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOV_BUILD_TESTS=OFF \
      -DLUMBRA_BUNDLES_DIR="$bundles" >/dev/null
cmake --build "$build" --target ov_bench_install >/dev/null
ls -l "$build"/resources/*.zip | awk '{printf "  %s %d bytes\n", $NF, $5}'

largest=0
for bundle in "$bundles"/Lumbra.*; do
    size=$(du -s --apparent-size --block-size=1024 "$bundle" | cut -f1)
    ((size > largest)) && largest=$size
done
echo "  largest unpacked bundle $largest KB; cores usable: $(nproc)"

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.4f", b - a }'; }
: >"$scratch/results"

for round in $(seq "$rounds"); do
    rm -rf "$scratch/out" && mkdir -p "$scratch/out/unzip" "$scratch/out/copy"
    read -r idle peak seconds <<<"$("$build/ov_bench_install" "$scratch/out/install")"

    start=$(now)
    for format in vst3 clap lv2; do
        unzip -o -q "$build/resources/$format.zip" -d "$scratch/out/unzip/.$format"
    done
    unzipped=$(since "$start")

    start=$(now)
    for format in vst3 clap lv2; do
        cp -R "$bundles/Lumbra.$format" "$scratch/out/copy/"
    done
    copied=$(since "$start")

    echo "$seconds $unzipped $copied $((peak - idle))" | tee -a "$scratch/results" |
        awk -v r="$round" '{ printf "round %d: install %.3f s, unzip %.3f s, copy %.3f s, peak %d KB above idle\n", r, $1, $2, $3, $4 }'
done
rm -rf "$scratch/out"

source tools/bench-lib.sh
install=$(cut -d' ' -f1 "$scratch/results" | median)
unzipped=$(cut -d' ' -f2 "$scratch/results" | median)
copied=$(cut -d' ' -f3 "$scratch/results" | median)
growth=$(cut -d' ' -f4 "$scratch/results" | sort -g | tail -1)

awk -v i="$install" -v u="$unzipped" -v c="$copied" -v g="$growth" -v l="$largest" 'BEGIN {
    printf "median install %.3f s, unzip %.3f s, copy %.3f s\n", i, u, c
    printf "install / unzip %.2f (target at most 0.35), install / copy %.2f\n", i / u, i / c
    printf "peak above idle %d KB, limit 1.5 x largest bundle = %d KB: %s\n", g, 1.5 * l, g <= 1.5 * l ? "within" : "OVER"
}'
