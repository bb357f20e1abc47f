#!/usr/bin/env bash
# Saves an offscreen picture of Tessary's editor with misspelt words
# underlined and the corrections of one of them into docs/
# (tessary-spelling.png), using the test build. Needs hunspell-en-us.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
BUILD_DIR=${SUITE_BUILD_DIR:-build}
cmake --build "$BUILD_DIR" --target tessary_window_tests
# Drawn at twice the size, so that the wavy underline can be seen.
QT_SCALE_FACTOR=2 TESSARY_SHOTS_DIR="$PWD/docs" QT_QPA_PLATFORM=offscreen "$BUILD_DIR/tests/tessary_window_tests" spell_shots
ls -l docs/tessary-spelling.png
