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
    use_scratch "${2:-}"
    build_targets ov_installer ov_bench_module_info ov_startup_probe
    installer=$(realpath build/ov_installer)
    rm -rf "$scratch/homes"
    mapfile -t shapes < <(build/ov_bench_module_info write "$scratch/homes")
    for s in "${shapes[@]}"; do
        echo "$s: $(stat -c %s "$scratch/homes/$s/.vst3/Lumbra.vst3/Contents/Resources/moduleinfo.json") bytes"
    done

    read_state() { build/ov_bench_module_info read "$scratch/homes/$1"; }

    # One untimed round first brings the files into the page cache.
    for s in "${shapes[@]}"; do read_state "$s" >/dev/null; done
    alternate "$rounds" "$scratch/reads" read_state "${shapes[@]}"

    normal=$(median_of "$scratch/reads" normal)
    echo "median time per read (ratio to the normal file), version read:"
    for s in "${shapes[@]}"; do
        version=$(grep "^$s " "$scratch/reads" | head -1 | cut -d' ' -f3-)
        awk -v s="$s" -v ms="$(median_of "$scratch/reads" "$s")" -v n="$normal" -v v="$version" \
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
paint() { HOME=$scratch/homes/$1 "$probe" "$timeout_ms" "$frame" "$installer" || echo timeout; }

for s in "${shapes[@]}"; do paint "$s" >/dev/null; done
alternate "$OV_BENCH_ROUNDS" "$scratch/paints" paint "${shapes[@]}"

normal=$(median_of "$scratch/paints" normal)
echo "median time from exec to the first painted window (ratio to the normal file; target at most 1.25):"
for s in "${shapes[@]}"; do
    if grep -q "^$s timeout" "$scratch/paints"; then
        echo "  $s: no first frame within $timeout_ms ms in some round: NOT MET"
        continue
    fi
    awk -v s="$s" -v ms="$(median_of "$scratch/paints" "$s")" -v n="$normal" 'BEGIN {
        printf "  %-13s %8.1f ms  %5.2f  %s\n", s, ms, ms / n, ms / n <= 1.25 ? "met" : "NOT MET"
    }'
done
