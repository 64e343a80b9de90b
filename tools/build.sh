#!/usr/bin/env bash
# Builds the installer into build/ov_installer.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target ov_installer
