#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the installer need.
set -euo pipefail

packages=(
    # build
    g++ cmake ninja-build pkg-config juce-modules-source zlib1g-dev libisal-dev libgtest-dev
    libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
    libpng-dev libjpeg-dev
    # the embedded typeface
    fonts-dosis
    # end-to-end tests: an X server, a window manager, X tools and the process tools
    xvfb openbox xdotool x11-utils x11-apps wmctrl imagemagick procps
    # install robustness tests: stop a process just before a chosen system call
    strace
    # the release-notes reader's fuzz test: clang with libFuzzer and the sanitisers
    clang libclang-rt-14-dev
    # benchmarks: peak memory, unzip to compare the install's speed with, the X DAMAGE
    # library for the start-up probe, and the XTEST library with which it clicks
    time unzip libxdamage-dev libxtst-dev
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi

export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${packages[@]}"
