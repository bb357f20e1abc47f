#!/bin/sh
# Saves offscreen pictures of Tessary's integrated preview and post wizard into
# docs/ (tessary-preview.png, tessary-wizard.png). Run from the repository root
# after a build: ./docs/tessary-preview-wizard-shots.sh [build-folder]
set -eu
build="${1:-build}"
cmake --build "$build" --target tessary_window_tests >/dev/null
TESSARY_SHOTS_DIR="$(cd "$(dirname "$0")" && pwd)" QT_QPA_PLATFORM=offscreen \
  "$build/tests/tessary_window_tests" preview_wizard_shots >/dev/null
echo "saved docs/tessary-preview.png docs/tessary-wizard.png"
