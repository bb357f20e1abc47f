#!/usr/bin/env bash
# Saves offscreen pictures of Tessary's main window, preferences dialog and
# About box into docs/ (tessary-*.png), using the test build.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
BUILD_DIR=${SUITE_BUILD_DIR:-build}
cmake --build "$BUILD_DIR" --target tessary_window_tests
TESSARY_SHOTS_DIR="$PWD/docs" QT_QPA_PLATFORM=offscreen "$BUILD_DIR/tests/tessary_window_tests" shots
ls -l docs/tessary-*.png
