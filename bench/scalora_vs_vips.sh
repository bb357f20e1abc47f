#!/usr/bin/env bash
# Scalora beside libvips on the pictures where the work is largest, in one
# run. Both sides are pinned to the same cores (SCALORA_BENCH_CPUS, default
# two: "0,1") and run alternately, round after round; the medians of wall
# time and peak memory (GNU time -v) and their ratios are printed with the
# targets:
#   400-megapixel JPEG (colour 4:4:4 and 4:2:0, grey) -> Inside 1920 -> JPEG
#       against vipsthumbnail: time <= 1.0 x, memory <= 1.5 x
#   16-bit 8000 x 6000 PNG -> Inside 1920 -> 16-bit PNG
#       against `vips resize` (the same 16-bit work): time and memory <= 1.0 x
#   5000 x 5000 TIFF (Deflate, horizontal predictor) -> Inside 1920 -> TIFF
#       with the same compression, against vipsthumbnail: time and memory <= 1.0 x
#   a silent run onto an existing target, 400-megapixel source: < 0.3 s
# The pictures are made once, with vips, in the work folder (never in the
# repository). The batch of 40 JPEGs is scalora_batch.sh, the 6000 x 4000
# photo scalora_resize.sh.
#
# Environment: SUITE_BENCH_BIN (the Release build folder, set by ./suite
# bench), SCALORA_BENCH_DIR (work folder, default ${TMPDIR:-/tmp}/scalora-bench),
# SCALORA_BENCH_ROUNDS (default 3), SCALORA_BENCH_CPUS (default 0,1).
set -euo pipefail

bin_dir=${SUITE_BENCH_BIN:-$(cd "$(dirname "$0")/.." && pwd)/build-release}
engine="$bin_dir/bench/scalora_resize_bench"
program="$bin_dir/bin/scalora"
work=${SCALORA_BENCH_DIR:-${TMPDIR:-/tmp}/scalora-bench}
rounds=${SCALORA_BENCH_ROUNDS:-3}
cpus=${SCALORA_BENCH_CPUS:-0,1}
vips_tool=$(command -v vips || true)
thumb_tool=$(command -v vipsthumbnail || true)
time_tool=/usr/bin/time

missing=()
[ -x "$engine" ] || missing+=("$engine (build the bench target)")
[ -x "$program" ] || missing+=("$program (build the scalora target)")
[ -n "$vips_tool" ] && [ -n "$thumb_tool" ] || missing+=("vips, vipsthumbnail (Debian package libvips-tools)")
[ -x "$time_tool" ] || missing+=("/usr/bin/time (Debian package time)")
command -v taskset >/dev/null || missing+=("taskset (Debian package util-linux)")
if [ ${#missing[@]} -gt 0 ]; then
  printf 'scalora_vs_vips: missing %s\n' "${missing[@]}" >&2
  exit 1
fi
mkdir -p "$work"
pin=(taskset -c "$cpus")

# The pictures, made once.
make_once() {  # FILE COMMAND...
  local file=$1
  shift
  [ -s "$file" ] && return 0
  echo "making $file once"
  "$@"
}
base="$work/base-6000x4000.jpg"
if [ ! -s "$base" ]; then
  echo "making $base once"
  # Smooth noise, scaled up: detail like a photo's for the codecs.
  "$vips_tool" gaussnoise "$work/noise.v" 1500 1000 --sigma 40 --mean 128
  "$vips_tool" bandjoin "$work/noise.v $work/noise.v $work/noise.v" "$work/noise3.v"
  "$vips_tool" gaussblur "$work/noise3.v" "$work/blur.v" 1.5
  "$vips_tool" cast "$work/blur.v" "$work/blur8.v" uchar
  "$vips_tool" resize "$work/blur8.v" "$base[Q=95]" 4
fi
colour="$work/colour-20000x20000.jpg"
colour420="$work/colour420-20000x20000.jpg"
grey="$work/grey-20000x20000.jpg"
png16="$work/rgb16-8000x6000.png"
tiff="$work/deflate-5000x5000.tif"
make_once "$colour" "$vips_tool" resize "$base" "$colour[Q=90]" 3.33334 --vscale 5
make_once "$colour420" "$vips_tool" copy "$colour" "$colour420[Q=90,subsample-mode=on]"
make_once "$grey" "$vips_tool" colourspace "$colour" "$grey[Q=90]" b-w
if [ ! -s "$png16" ]; then
  echo "making $png16 once"
  # Finer detail than the photo: a PNG of this kind runs to about 140 MB.
  "$vips_tool" gaussnoise "$work/fine.v" 4000 3000 --sigma 40 --mean 128
  "$vips_tool" bandjoin "$work/fine.v $work/fine.v $work/fine.v" "$work/fine3.v"
  "$vips_tool" gaussblur "$work/fine3.v" "$work/fineblur.v" 0.8
  "$vips_tool" resize "$work/fineblur.v" "$work/big.v" 2
  "$vips_tool" linear "$work/big.v" "$work/big16.v" 257 0
  "$vips_tool" cast "$work/big16.v" "$work/big16u.v" ushort
  "$vips_tool" copy "$work/big16u.v" "$png16[compression=6]" --interpretation rgb16
fi
if [ ! -s "$tiff" ]; then
  echo "making $tiff once"
  "$vips_tool" resize "$base" "$work/t.v" 0.83334 --vscale 1.25
  "$vips_tool" copy "$work/t.v" "$tiff[compression=deflate,predictor=horizontal]"
fi
rm -f "$work"/*.v

# shellcheck source=scalora_measure.bash
source "$(dirname "$0")/scalora_measure.bash"

# One case: LABEL TIME_TARGET MEMORY_TARGET PEER_NAME, then the engine's
# command and the peer's command separated by "--".
compare() {
  local label=$1 time_target=$2 memory_target=$3 peer=$4
  shift 4
  local ours=() theirs=()
  while [ "$1" != -- ]; do ours+=("$1"); shift; done
  shift
  theirs=("$@")
  local ew="" er="" pw="" pr="" w m
  for ((round = 1; round <= rounds; round++)); do
    read -r w m < <(measure scalora_vs_vips "${pin[@]}" "${ours[@]}")
    ew+="$w"$'\n'; er+="$m"$'\n'
    read -r w m < <(measure scalora_vs_vips "${pin[@]}" "${theirs[@]}")
    pw+="$w"$'\n'; pr+="$m"$'\n'
  done
  local mew mer mpw mpr
  mew=$(printf '%s' "$ew" | median); mer=$(printf '%s' "$er" | median)
  mpw=$(printf '%s' "$pw" | median); mpr=$(printf '%s' "$pr" | median)
  awk -v l="$label" -v p="$peer" -v ew="$mew" -v er="$mer" -v pw="$mpw" -v pr="$mpr" \
      -v tt="$time_target" -v mt="$memory_target" 'BEGIN {
    printf "%s\n  scalora %.3f s %.1f MiB, %s %.3f s %.1f MiB\n", l, ew, er / 1024, p, pw, pr / 1024
    printf "  ratio: time %.2f (target <= %.2f: %s), memory %.2f (target <= %.2f: %s)\n",
      ew / pw, tt, ew / pw <= tt ? "met" : "NOT MET", er / pr, mt, er / pr <= mt ? "met" : "NOT MET"
  }'
}

echo "cores $cpus, median of $rounds rounds, alternating"
compare "400-megapixel colour 4:4:4 JPEG -> 1920 JPEG" 1.0 1.5 vipsthumbnail \
  "$engine" "$colour" "$work/out-e.jpg" 1920 1920 4 9 -- "$thumb_tool" "$colour" -s 1920x1920 -o "$work/out-v.jpg[Q=90]"
compare "400-megapixel colour 4:2:0 JPEG -> 1920 JPEG" 1.0 1.5 vipsthumbnail \
  "$engine" "$colour420" "$work/out-e.jpg" 1920 1920 4 9 -- "$thumb_tool" "$colour420" -s 1920x1920 -o "$work/out-v.jpg[Q=90]"
compare "400-megapixel grey JPEG -> 1920 JPEG" 1.0 1.5 vipsthumbnail \
  "$engine" "$grey" "$work/out-e.jpg" 1920 1920 4 9 -- "$thumb_tool" "$grey" -s 1920x1920 -o "$work/out-v.jpg[Q=90]"
compare "16-bit 8000x6000 PNG -> 1920 16-bit PNG" 1.0 1.0 "vips resize" \
  "$engine" "$png16" "$work/out-e.png" 1920 1920 4 9 -- "$vips_tool" resize "$png16" "$work/out-v.png" 0.24
compare "5000x5000 Deflate TIFF -> 1920 Deflate TIFF" 1.0 1.0 vipsthumbnail \
  "$engine" "$tiff" "$work/out-e.tif" 1920 1920 4 9 -- \
  "$thumb_tool" "$tiff" -s 1920x1920 -o "$work/out-v.tif[compression=deflate,predictor=horizontal]"

# A silent run whose target is there already: the program must stop
# before it decodes.
app="$work/scalora-app"
rm -rf "$app"
mkdir -p "$app" "$work/silent-out"
cp "$program" "$app/scalora"
cat >"$app/Settings.ini" <<INI
[General]
TargetWidth=1920
TargetHeight=1920
OutputFormat=4
TargetPattern=$work/silent-out/%FILE%
INI
touch "$work/silent-out/colour-20000x20000.jpg"
times=""
for ((round = 1; round <= rounds; round++)); do
  start=$(date +%s.%N)
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${pin[@]}" "$app/scalora" --process --silent "$colour" \
    >/dev/null 2>&1
  code=$?
  set -e
  end=$(date +%s.%N)
  if [ "$code" -ne 1 ]; then
    echo "scalora_vs_vips: the silent run onto an existing target ended with $code, not 1" >&2
    exit 1
  fi
  times+="$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')"$'\n'
done
awk -v t="$(printf '%s' "$times" | median)" 'BEGIN {
  printf "silent run onto an existing target (400-megapixel source)\n  %.3f s (target < 0.30 s: %s)\n", t, t < 0.3 ? "met" : "NOT MET"
}'
