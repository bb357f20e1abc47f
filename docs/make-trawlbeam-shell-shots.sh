#!/usr/bin/env bash
# Saves offscreen pictures of Trawlbeam's main window and shell dialogs into
# docs/ (trawlbeam-shell-*.png). Run after building the tests.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
BUILD_DIR=${SUITE_BUILD_DIR:-build}
cmake --build "$BUILD_DIR" --target trawlbeam_window_tests
QT_QPA_PLATFORM=offscreen TRAWLBEAM_SHOTS_DIR="$PWD/docs" "$BUILD_DIR/tests/trawlbeam_window_tests" shell_shots_test
