#!/usr/bin/env bash
# Saves offscreen pictures of a Trawlbeam search window after a contents
# search (results, highlighted matching lines, word wrap off and on, the
# contents pane with a dark palette) and of
# a printed page into docs/ (trawlbeam-results-*.png). Run after building
# the tests; needs pdftoppm (poppler-utils).
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
BUILD_DIR=${SUITE_BUILD_DIR:-build}
cmake --build "$BUILD_DIR" --target trawlbeam_window_tests
QT_QPA_PLATFORM=offscreen TRAWLBEAM_SHOTS_DIR="$PWD/docs" "$BUILD_DIR/tests/trawlbeam_window_tests" results_shots_test
pdftoppm -png -r 70 -f 1 -l 1 -singlefile docs/trawlbeam-results-printed.pdf docs/trawlbeam-results-printed
rm docs/trawlbeam-results-printed.pdf
