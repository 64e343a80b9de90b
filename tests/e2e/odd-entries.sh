#!/usr/bin/env bash
# Entries that are not regular files where the program reads a small file at start-up
# or at every paint: the settings file and the VST3 bundle's module information, and
# font files in the user's font folder, which the program has no reason to open. The
# window must still open and be painted, show the defaults or no version, and close on
# request within a few seconds; the entry is left as it was.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/pixels.sh"

dark1=111111 highlight2=0094D8
vst3_card="276 210" # inside the VST3 card, clear of its texts, in a 600 by 600 window

# Makes entry $2 of kind $1 ("fifo", "link-to-fifo" or "link-to-device").
make_entry() {
    case $1 in
        fifo) mkfifo "$2" ;;
        link-to-fifo) mkfifo "$2.target" && ln -s "$2.target" "$2" ;;
        link-to-device) ln -s /dev/zero "$2" ;;
    esac
}

# Starts the program in home folder $1 and checks the window for case $2: painted, the
# VST3 card blue when $3 is "installed", then closed by the window manager in time.
run_case() {
    local home=$1 what=$2 vst3=${3:-} wid
    APP_HOME_OVERRIDE=$home start_app
    if ! wid=$(window_of "$APP_PID"); then
        fail "$what: the window did not open"
        return
    fi
    check_pixel "$what: the window is painted" "$wid" 300 380 $dark1
    if [ "$vst3" = installed ]; then
        check_pixel "$what: VST3 installed, without a version" "$wid" $vst3_card "$(over_ground $highlight2 0.9)"
    fi
    screenshot "$wid" "odd-entries-${what// /-}"
    wmctrl -i -c "$wid"
    wait_exit "$APP_PID" 5
    check_eq "$what: a close request ends the program at once" 0 "$EXIT_STATUS"
}

for kind in fifo link-to-fifo link-to-device; do
    # In place of the settings file: the defaults stay, nothing is written over it.
    home=$(mktemp -d "$E2E_TMP/home.XXXX")
    settings=$home/Music/Orvane/StashkeepSettings.txt
    mkdir -p "$home/Music/Orvane"
    make_entry $kind "$settings"
    before=$(ls -lA "$home/Music/Orvane" | sed 1d)
    run_case "$home" "settings file as $kind"
    check_eq "settings file as $kind: left as it was" "$before" "$(ls -lA "$home/Music/Orvane" | sed 1d)"
    check "settings file as $kind: no install folder created" [ ! -e "$home/.vst3" -a ! -e "$home/.clap" ]

    # In place of the module information of an installed VST3 bundle, read at every paint.
    home=$(mktemp -d "$E2E_TMP/home.XXXX")
    info=$home/.vst3/Lumbra.vst3/Contents/Resources/moduleinfo.json
    mkdir -p "$(dirname "$info")"
    make_entry $kind "$info"
    run_case "$home" "module information as $kind" installed
    check "module information as $kind: left as it was" [ -L "$info" -o -p "$info" ]

    home=$(mktemp -d "$E2E_TMP/home.XXXX")
    mkdir -p "$home/.fonts"
    make_entry $kind "$home/.fonts/waiting.ttf"
    run_case "$home" "font file as $kind"
done

finish
