#!/usr/bin/env bash
# Saves the pictures of Scalora's windows shown in the README: the main
# window after a batch, the about box and the Language menu, drawn offscreen
# by the scalora_shots program built with the tests.
#   docs/make-scalora-shots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
build=${1:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target scalora_shots
QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.qpa.*=false' "$build/tests/scalora_shots" docs "${SCALORA_SHOTS_LANGUAGE:-DEFAULT}"
