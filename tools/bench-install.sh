#!/usr/bin/env bash
# Benchmark (not a test): installs all three formats from real-size archives (70 MB
# libraries of real machine code, about 26 MB deflated) four ways, alternately in a new
# order each round, all in the same scratch file system:
#   window  ov_installer as a user meets it, in a private X server with openbox (as the
#           end-to-end tests run, through tests/e2e/run-in-x.sh): tools/startup_probe.c
#           starts it, waits for its first frame and for it to settle, clicks INSTALL
#           and times from the click until the window shows its SUCCESS! view; the
#           window does the work in the click, so that frame is the end of the install
#   bare    the same install code, checksums included, in a bare process
#           (tools/bench_install.cpp)
#   unzip   unzip -o -q of the same archives
#   copy    cp -R of the unpacked bundles
# Each variant writes over the three bundles that its own previous round left, as an
# update over an earlier version does: so the window starts with all three formats
# installed and selected, and every variant pays for putting the old files away. The
# first bundles are copies; an untimed first round brings the programs and the archives
# into the page cache.
#
# Prints the median of each, the ratio of both installs to unzip (target for the window
# at most 0.25) and to the copy, and for each install the idle program's resident memory
# (median) and the largest peak above it of all rounds (target for the window at most
# 16 MB; for the bare process at most 1.5 times the largest unpacked bundle).
#
# usage: tools/bench-install.sh [scratch-folder] [rounds, default 9]
#   OV_BENCH_CODE=libraries|programs  the real machine code the libraries are made of
#                                     (tools/make-bench-bundles.sh), libraries by default
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source tools/bench-lib.sh

# In window coordinates at 600 by 600. The first frame with all three formats installed:
# the top stripe, the logo, a stem of the title's first letter, the three cards filled
# as selected, the VST3 card's outline, the VST3 and INSTALL icons, the ground and a
# corner dot.
first_frame="300,2,0094D8;34,16,F5F5F5;28,80,AAA6A6;159,210,0186C3;560,190,0186C3;200,260,0186C3"
first_frame+=";24,210,D3C55F;41,186,171717;545,452,171717;300,320,111111;591,591,5D5B5B"
# The result view and nothing before it: the stem and the tray of the install icon in
# the success colour (a failed install draws them in another), the stroke of the
# exclamation mark of "SUCCESS!", and ground where the VST3 and CLAP cards were.
result_view="300,290,86CF7A;300,320,86CF7A;368,365,F5F5F5;159,210,111111;440,210,111111"
install_tile=546,471
timeout_ms=60000
formats=(vst3 clap lv2)

if [ -z "${OV_BENCH_INSTALL_SCRATCH:-}" ]; then
    use_scratch "${1:-}" # a folder of the caller's keeps the bundles and the build
    rounds=${2:-9}
    code=${OV_BENCH_CODE:-libraries}
    bundles=$scratch/bundles-$code
    build=$scratch/build

    command -v unzip >/dev/null || { echo "unzip is missing: run tools/setup.sh"; exit 1; }

    [ -d "$bundles" ] || tools/make-bench-bundles.sh "$bundles" 70 "$code"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOV_BUILD_TESTS=OFF \
          -DLUMBRA_BUNDLES_DIR="$bundles" >/dev/null
    cmake --build "$build" --target ov_installer ov_bench_install ov_startup_probe >/dev/null
    echo "machine code: $code"
    ls -l "$build"/resources/*.zip | awk '{printf "  %s %d bytes\n", $NF, $5}'

    largest=0
    for bundle in "$bundles"/Lumbra.*; do
        size=$(du -s --apparent-size --block-size=1024 "$bundle" | cut -f1)
        ((size > largest)) && largest=$size
    done
    echo "  largest unpacked bundle $largest KB; cores usable: $(nproc)"

    OV_BENCH_INSTALL_SCRATCH=$scratch OV_BENCH_ROUNDS=$rounds OV_BENCH_BUNDLES=$bundles OV_BENCH_BUILD=$build \
        OV_BENCH_LARGEST=$largest tests/e2e/run-in-x.sh "$0" "$build/ov_installer"
    exit
fi

# From here on inside the private X server; $1 is the installer.
installer=$1
scratch=$OV_BENCH_INSTALL_SCRATCH
bundles=$OV_BENCH_BUNDLES
build=$OV_BENCH_BUILD
out=$scratch/out

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.4f", b - a }'; }

variants=(window bare unzip copy)
run() { # run <variant> -> seconds [peak KB above idle, idle KB]
    local start
    case $1 in
        window)
            # A scratch home folder, whose format folders stay from round to round as
            # the other variants' folders do.
            HOME=$out/window "$build/ov_startup_probe" --click "$install_tile" "$result_view" \
                $timeout_ms "$first_frame" "$installer" |
                awk '{ printf "%.4f %d %d\n", $1 / 1000, $3 - $2, $2 }'
            ;;
        bare)
            "$build/ov_bench_install" "$out/bare" | awk '{ printf "%.4f %d %d\n", $3, $2 - $1, $1 }'
            ;;
        unzip)
            start=$(now)
            for format in "${formats[@]}"; do
                unzip -o -q "$build/resources/$format.zip" -d "$out/unzip/.$format"
            done
            since "$start"
            ;;
        copy)
            start=$(now)
            for format in "${formats[@]}"; do
                cp -R "$bundles/Lumbra.$format" "$out/copy/.$format/"
            done
            since "$start"
            ;;
    esac
}

rm -rf "$out"
for v in "${variants[@]}"; do
    for format in "${formats[@]}"; do
        mkdir -p "$out/$v/.$format"
        cp -R "$bundles/Lumbra.$format" "$out/$v/.$format/"
    done
done
for v in "${variants[@]}"; do run "$v" >/dev/null; done

: >"$scratch/results"
for round in $(seq "$OV_BENCH_ROUNDS"); do
    line="round $round:"
    for k in 0 1 2 3; do
        v=${variants[$(((round + k) % 4))]}
        figures=$(run "$v") # on its own, so that a failed run ends the benchmark
        read -r seconds growth idle <<<"$figures"
        echo "$v $seconds ${growth:-} ${idle:-}" >>"$scratch/results"
        line+=" $v $seconds s${growth:+ (peak $growth KB above idle)}"
    done
    echo "$line"
done

# Whatever was timed must also have been done: every variant ends with the bundles
# exactly as they were made, and nothing beside them.
for v in "${variants[@]}"; do
    for format in "${formats[@]}"; do
        diff -r "$bundles/Lumbra.$format" "$out/$v/.$format/Lumbra.$format" >/dev/null ||
            { echo "$v did not leave Lumbra.$format as made"; exit 1; }
        [ "$(ls -A "$out/$v/.$format")" = "Lumbra.$format" ] || { echo "$v left more in .$format"; exit 1; }
    done
done
rm -rf "$out"

column_of() { grep "^$1 " "$scratch/results" | cut -d' ' -f"$2"; } # column_of <variant> <field>
largest() { sort -g | tail -1; }

awk -v w="$(column_of window 2 | median)" -v b="$(column_of bare 2 | median)" \
    -v u="$(column_of unzip 2 | median)" -v c="$(column_of copy 2 | median)" \
    -v gw="$(column_of window 3 | largest)" -v gb="$(column_of bare 3 | largest)" \
    -v iw="$(column_of window 4 | median)" -v ib="$(column_of bare 4 | median)" -v l="$OV_BENCH_LARGEST" 'BEGIN {
    printf "median: install in the window %.3f s, in a bare process %.3f s, unzip %.3f s, copy %.3f s\n", w, b, u, c
    printf "window / unzip %.2f (target at most 0.25): %s\n", w / u, w / u <= 0.25 ? "met" : "NOT MET"
    printf "bare process / unzip %.2f (target at most 0.35): %s\n", b / u, b / u <= 0.35 ? "met" : "NOT MET"
    printf "window / copy %.2f, bare process / copy %.2f\n", w / c, b / c
    printf "window: idle %d KB, peak above idle %d KB (target at most 16384 KB): %s\n", iw, gw, gw <= 16384 ? "met" : "NOT MET"
    printf "bare process: idle %d KB, peak above idle %d KB, limit 1.5 x largest bundle = %d KB: %s\n", ib, gb, 1.5 * l,
        gb <= 1.5 * l ? "within" : "OVER"
}'
