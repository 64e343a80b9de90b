#!/usr/bin/env bash
# Benchmark (not a test): time from exec to the first painted window, measured from
# outside by tools/startup_probe.c in a private X server with openbox (as the end-to-end
# tests run, through tests/e2e/run-in-x.sh). Three variants run alternately, in a new
# order each round: a bare JUCE window that only fills itself
# (tools/bench_bare_window.cpp), ov_installer with the fonts the machine has, and
# ov_installer with 400 extra font files in ~/.fonts. Every variant gets a scratch home
# folder; the real one is never touched. Prints the median of each and the two ratios
# of the run with extra fonts: against the plain run (target at most 1.1) and against
# the bare window (target at most 1.3).
#
# usage: tools/bench-startup.sh [rounds] [scratch-folder]
#   OV_BENCH_INSTALLER=<path>  measure that ov_installer instead of build/ov_installer
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

source tools/bench-lib.sh
bare_frame="300,2,2050A0;28,80,2050A0;300,320,2050A0;591,591,2050A0"
timeout_ms=20000
extra_fonts=400

if [ -z "${OV_BENCH_STARTUP_SCRATCH:-}" ]; then
    rounds=${1:-9}
    use_scratch "${2:-}"
    build_targets ov_installer ov_bench_bare_window ov_startup_probe
    installer=$(realpath "${OV_BENCH_INSTALLER:-build/ov_installer}")

    # Font files of the machine's own font packages under distinct names, as a desktop
    # with many fonts installed would have them.
    rm -rf "$scratch/plain" "$scratch/fonts"
    mkdir -p "$scratch/plain" "$scratch/fonts/.fonts"
    mapfile -t sources < <(find /usr/share/fonts -type f \( -name '*.ttf' -o -name '*.otf' \) | sort)
    [ "${#sources[@]}" -gt 0 ] || { echo "no font files in /usr/share/fonts"; exit 1; }
    for i in $(seq 0 $((extra_fonts - 1))); do
        source=${sources[$((i % ${#sources[@]}))]}
        cp "$source" "$scratch/fonts/.fonts/extra-$i-$(basename "$source")"
    done
    echo "installer: $installer ($(stat -c %s "$installer") bytes)"
    echo "machine fonts: $(find /usr/share/fonts /usr/local/share/fonts -type f \
        \( -name '*.ttf' -o -name '*.otf' -o -name '*.pfb' -o -name '*.pcf' \) 2>/dev/null | wc -l) files;" \
        "extra fonts: $extra_fonts copies of ${#sources[@]} files, $(du -sh "$scratch/fonts/.fonts" | cut -f1)"

    OV_BENCH_STARTUP_SCRATCH=$scratch OV_BENCH_ROUNDS=$rounds OV_BENCH_BUILD=$root/build \
        tests/e2e/run-in-x.sh "$0" "$installer"
    exit
fi

# From here on inside the private X server; $1 is the installer.
installer=$1
scratch=$OV_BENCH_STARTUP_SCRATCH
probe=$OV_BENCH_BUILD/ov_startup_probe
bare=$OV_BENCH_BUILD/ov_bench_bare_window

variants=(bare plain fonts)
run() { # run <variant> -> milliseconds
    case $1 in
        bare) HOME=$scratch/plain "$probe" $timeout_ms "$bare_frame" "$bare" ;;
        plain) HOME=$scratch/plain "$probe" $timeout_ms "$installer_frame" "$installer" ;;
        fonts) HOME=$scratch/fonts "$probe" $timeout_ms "$installer_frame" "$installer" ;;
    esac
}

# One untimed round brings the programs and the font files into the page cache.
for v in "${variants[@]}"; do run "$v" >/dev/null; done

alternate "$OV_BENCH_ROUNDS" "$scratch/times" run "${variants[@]}"
times=$scratch/times
awk -v bare="$(median_of "$times" bare)" -v plain="$(median_of "$times" plain)" -v fonts="$(median_of "$times" fonts)" \
    -v n="$extra_fonts" 'BEGIN {
    printf "median: bare window %.1f ms, installer %.1f ms, installer with %d extra fonts %.1f ms\n", bare, plain, n, fonts
    printf "extra fonts / plain: %.2f (target at most 1.10): %s\n", fonts / plain, fonts / plain <= 1.1 ? "met" : "NOT MET"
    printf "extra fonts / bare window: %.2f (target at most 1.30): %s\n", fonts / bare, fonts / bare <= 1.3 ? "met" : "NOT MET"
    printf "plain / bare window: %.2f\n", plain / bare
}'
