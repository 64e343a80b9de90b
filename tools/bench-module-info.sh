#!/usr/bin/env bash
# Benchmark (not a test): the VST3 bundle's module information in the shapes that make a
# JSON reader work hardest, each as large as the reader accepts (half a million numbers
# with a number "Version", tens of thousands of members, one long string, arrays nested
# to the depth limit, a long "Version"), against the file the carried archive installs.
# Two measures, each the median of alternating rounds in a new order each round:
#   - one read of the bundle's state as each paint of the VST3 card makes it
#     (tools/bench_module_info.cpp), as a ratio to the normal file's read;
#   - the time from exec to the first painted window with that bundle installed, timed
#     by tools/startup_probe.c in a private X server with openbox (as
#     tools/bench-startup.sh), as a ratio to the normal file's (target at most 1.25).
# Every shape gets a scratch home folder; the real one is never touched.
#
# usage: tools/bench-module-info.sh [rounds] [scratch-folder]
#   OV_BENCH_TIMEOUT_MS=<ms>  how long to wait for a first frame (default 20000)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source tools/bench-lib.sh

# The frame with the VST3 bundle installed and not older than the carried version: the
# VST3 card blue and outlined as selected.
frame="$installer_frame;276,210,0186C3;159,180,D3C55F"
timeout_ms=${OV_BENCH_TIMEOUT_MS:-20000}

if [ -z "${OV_BENCH_MODULE_SCRATCH:-}" ]; then
    rounds=${1:-7}
    if [ -n "${2:-}" ]; then
        scratch=$2
        mkdir -p "$scratch"
    else
        scratch=$(mktemp -d "${TMPDIR:-/tmp}/ov_bench.XXXXXX")
        trap 'rm -rf "$scratch"' EXIT
    fi

    cmake -S "$root" -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build --target ov_installer ov_bench_module_info ov_startup_probe >/dev/null
    installer=$(realpath build/ov_installer)
    rm -rf "$scratch/homes"
    mapfile -t shapes < <(build/ov_bench_module_info write "$scratch/homes")
    for s in "${shapes[@]}"; do
        echo "$s: $(stat -c %s "$scratch/homes/$s/.vst3/Lumbra.vst3/Contents/Resources/moduleinfo.json") bytes"
    done

    # Reads: one untimed round first brings the files into the page cache.
    for s in "${shapes[@]}"; do build/ov_bench_module_info read "$scratch/homes/$s" >/dev/null; done
    : >"$scratch/reads"
    for round in $(seq "$rounds"); do
        line="round $round:"
        for k in $(seq 0 $((${#shapes[@]} - 1))); do
            s=${shapes[$(((round + k) % ${#shapes[@]}))]}
            read -r ms version < <(build/ov_bench_module_info read "$scratch/homes/$s")
            echo "$s $ms $version" >>"$scratch/reads"
            line+=" $s $(printf '%.3f' "$ms") ms"
        done
        echo "$line"
    done

    normal=$(grep "^normal " "$scratch/reads" | cut -d' ' -f2 | median)
    echo "median time per read (ratio to the normal file), version read:"
    for s in "${shapes[@]}"; do
        ms=$(grep "^$s " "$scratch/reads" | cut -d' ' -f2 | median)
        version=$(grep "^$s " "$scratch/reads" | head -1 | cut -d' ' -f3-)
        awk -v s="$s" -v ms="$ms" -v n="$normal" -v v="$version" \
            'BEGIN { printf "  %-13s %10.3f ms  %9.1f  \"%s\"\n", s, ms, ms / n, v }'
    done

    OV_BENCH_MODULE_SCRATCH=$scratch OV_BENCH_ROUNDS=$rounds OV_BENCH_SHAPES="${shapes[*]}" \
        OV_BENCH_BUILD=$root/build tests/e2e/run-in-x.sh "$0" "$installer"
    exit
fi

# From here on inside the private X server; $1 is the installer.
installer=$1
scratch=$OV_BENCH_MODULE_SCRATCH
probe=$OV_BENCH_BUILD/ov_startup_probe
read -r -a shapes <<<"$OV_BENCH_SHAPES"
run() { HOME=$scratch/homes/$1 "$probe" "$timeout_ms" "$frame" "$installer"; }

for s in "${shapes[@]}"; do run "$s" >/dev/null || true; done

: >"$scratch/paints"
for round in $(seq "$OV_BENCH_ROUNDS"); do
    line="round $round:"
    for k in $(seq 0 $((${#shapes[@]} - 1))); do
        s=${shapes[$(((round + k) % ${#shapes[@]}))]}
        ms=$(run "$s" || echo timeout)
        echo "$s $ms" >>"$scratch/paints"
        line+=" $s $ms ms"
    done
    echo "$line"
done

normal=$(grep "^normal " "$scratch/paints" | cut -d' ' -f2 | median)
echo "median time from exec to the first painted window (ratio to the normal file; target at most 1.25):"
for s in "${shapes[@]}"; do
    if grep -q "^$s timeout" "$scratch/paints"; then
        echo "  $s: no first frame within $timeout_ms ms in some round: NOT MET"
        continue
    fi
    ms=$(grep "^$s " "$scratch/paints" | cut -d' ' -f2 | median)
    awk -v s="$s" -v ms="$ms" -v n="$normal" 'BEGIN {
        printf "  %-13s %8.1f ms  %5.2f  %s\n", s, ms, ms / n, ms / n <= 1.25 ? "met" : "NOT MET"
    }'
done
