#!/bin/sh
# Saves pictures of Trawlbeam's criteria form (Basic, Advanced and Options
# pages) and of "Dossiers multiples", at their template size and enlarged,
# into docs/trawlbeam-*.png. Uses the build folder of ./suite test.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
cmake --build "$build" --target trawlbeam_window_tests
TRAWLBEAM_SHOTS_DIR="$here/docs" QT_QPA_PLATFORM=offscreen "$build/tests/trawlbeam_window_tests" criteria_shots_test
