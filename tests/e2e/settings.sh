#!/usr/bin/env bash
# The settings file as the real program meets it at start-up: written once when two
# instances start together, read (creating the folders it names), and left unchanged,
# without a crash, when it is broken.
source "$(dirname "$0")/lib.sh"

note='These are the paths that all Orvane installers will use for their respective formats. Edit them to personal taste, but keep in mind that some formats have specific homes. Use this feature at your own risk; follow the naming and separator conventions exactly as you see them, or you could end up with unintended consequences. If you delete this file, the next time you run the Stashkeep for any OV product, a new one with the default locations will be written.'

# The file for the default folders of home folder $1, laid out by hand.
expected_file() {
    local h=$1 nl=$'\r\n'"                   "
    local clap=" CLAP_Path=\"$h/.clap\"" vst3=" VST3_Path=\"$h/.vst3\"" lv2=" LV2_Path=\"$h/.lv2\""
    local paths
    if [ ${#h} -le 11 ]; then paths="$clap$vst3$lv2"
    elif [ ${#h} -le 41 ]; then paths="$clap$vst3$nl$lv2"
    else paths="$clap$nl$vst3$nl$lv2"; fi
    printf '%s\r\n\r\n%s\r\n' '<?xml version="1.0" encoding="UTF-8"?>' \
        "<Stashkeep_Settings Important_Note:=\"$note\"$nl$paths/>"
}

# Waits until the window of process $1 is up, by which time the settings step has run.
start_wait() { window_of "$1" >/dev/null; }

# Starts the program in home folder $1, waits for its window, then ends it: only the
# start-up matters here, and fewer windows keep the server quick.
start_in() {
    APP_HOME_OVERRIDE=$1 start_app
    start_wait "$APP_PID"
    local status=$?
    kill -9 "$APP_PID" 2>/dev/null
    wait "$APP_PID" 2>/dev/null
    return $status
}

# 1. Two instances started together on a maker folder without the file.
home=$(mktemp -d "$E2E_TMP/home.XXXX")
mkdir -p "$home/Music/Orvane"
APP_HOME_OVERRIDE=$home start_app
first=$APP_PID
APP_HOME_OVERRIDE=$home start_app
check "first instance opened its window" start_wait "$first"
check "second instance opened its window" start_wait "$APP_PID"
expected_file "$home" >"$E2E_TMP/expected"
check "one complete settings file, byte for byte" cmp -s "$E2E_TMP/expected" "$home/Music/Orvane/StashkeepSettings.txt"
check_eq "nothing else in the maker folder" "StashkeepSettings.txt" "$(ls -A "$home/Music/Orvane")"
kill -9 "$first" "$APP_PID" 2>/dev/null
wait "$first" "$APP_PID" 2>/dev/null

# 2. Without the maker folder nothing is written or created.
home=$(mktemp -d "$E2E_TMP/home.XXXX")
check "starts without a maker folder" start_in "$home"
# (The desktop libraries may keep a cache folder there; that is not ours.)
check "no maker folder, settings file or install folder created" \
    [ ! -e "$home/Music" -a ! -e "$home/.vst3" -a ! -e "$home/.clap" -a ! -e "$home/.lv2" ]

# 3. The folders a file names are created at start.
home=$(mktemp -d "$E2E_TMP/home.XXXX")
mkdir -p "$home/Music/Orvane"
printf '<S VST3_Path="~/mine/vst3" CLAP_Path="%s/abs/clap" LV2_Path="~/mine/deep/lv2"/>' "$home" \
    >"$home/Music/Orvane/StashkeepSettings.txt"
cp "$home/Music/Orvane/StashkeepSettings.txt" "$E2E_TMP/named"
check "starts with a file naming folders" start_in "$home"
check "named folders created" [ -d "$home/mine/vst3" -a -d "$home/abs/clap" -a -d "$home/mine/deep/lv2" ]
check "named file left as it was" cmp -s "$E2E_TMP/named" "$home/Music/Orvane/StashkeepSettings.txt"

# 4. Broken files, two of which used to bring the reader down, change nothing.
deep="<S VST3_Path=\"~/taken\">$(printf '<a>%.0s' $(seq 60000))"
entity='<!DOCTYPE S [<!ENTITY a "x&a;">]><S VST3_Path="~/taken&a;"/>'
for content in "$entity" "$deep" '<S VST3_Path="~/taken"><unclosed>' ''; do
    home=$(mktemp -d "$E2E_TMP/home.XXXX")
    mkdir -p "$home/Music/Orvane"
    printf '%s' "$content" >"$home/Music/Orvane/StashkeepSettings.txt"
    cp "$home/Music/Orvane/StashkeepSettings.txt" "$E2E_TMP/broken"
    what="broken file of ${#content} characters"
    check "starts with a $what" start_in "$home"
    check "$what left as it was" cmp -s "$E2E_TMP/broken" "$home/Music/Orvane/StashkeepSettings.txt"
    check "$what names no folder" [ ! -e "$home/taken" ]
done

finish
