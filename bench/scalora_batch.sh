#!/usr/bin/env bash
# A whole batch from the command line beside two peer tools, in one run: 40
# JPEGs of 12 megapixels (4000 x 3000) fitted "Inside" 1600 x 1600 and written
# as JPEG, by `scalora --process --silent` (the exact Lanczos resampler),
# `mogrify -path OUT -filter Lanczos -resize 1600x1600 *.jpg`, and a shell
# loop of `vipsthumbnail -s 1600x1600`. Each round runs the three one after
# another so a busy machine slows all of them alike; the medians of the wall
# times and the throughput ratios are printed.
#
# Targets: at least 2 x ImageMagick's throughput, and at most 0.5 x the time of
# the vipsthumbnail loop run as two processes at a time.
#
# Environment: SUITE_BENCH_BIN (the Release build folder, set by ./suite
# bench), SCALORA_BENCH_DIR (where the source images are kept, default
# ${TMPDIR:-/tmp}/scalora-bench), SCALORA_BENCH_ROUNDS (default 3).
set -euo pipefail

bin_dir=${SUITE_BENCH_BIN:-$(cd "$(dirname "$0")/.." && pwd)/build-release}
program="$bin_dir/bin/scalora"
work=${SCALORA_BENCH_DIR:-${TMPDIR:-/tmp}/scalora-bench}
rounds=${SCALORA_BENCH_ROUNDS:-3}
count=40

# The packaged ImageMagick, not a wrapper earlier in PATH.
convert_tool=/usr/bin/convert
mogrify_tool=/usr/bin/mogrify
vips_tool=$(command -v vipsthumbnail || true)

missing=()
[ -x "$program" ] || missing+=("$program (build the scalora target)")
[ -x "$convert_tool" ] || missing+=("convert (Debian package imagemagick)")
[ -x "$mogrify_tool" ] || missing+=("mogrify (Debian package imagemagick)")
[ -n "$vips_tool" ] || missing+=("vipsthumbnail (Debian package libvips-tools)")
if [ ${#missing[@]} -gt 0 ]; then
  printf 'scalora_batch: missing %s\n' "${missing[@]}" >&2
  exit 1
fi

src="$work/batch-4000x3000"
if [ ! -e "$src/done" ]; then
  echo "making $count source images in $src once"
  rm -rf "$src"
  mkdir -p "$src"
  # One fractal plasma, then shifted copies, so every file decodes to other
  # pixels without paying for a plasma each.
  "$convert_tool" -seed 7 -size 4000x3000 plasma:fractal -blur 0x1 "$work/base-4000x3000.png"
  for ((i = 1; i <= count; i++)); do
    "$convert_tool" "$work/base-4000x3000.png" -roll "+$((i * 97))+$((i * 61))" -quality 92 \
      "$src/$(printf 'photo%02d' "$i").jpg"
  done
  touch "$src/done"
fi

# Scalora runs from a folder of its own so its settings file is the bench's.
app="$work/scalora-app"
rm -rf "$app"
mkdir -p "$app"
cp "$program" "$app/scalora"
out_scalora="$work/out-scalora"
out_mogrify="$work/out-mogrify"
out_vips="$work/out-vips"
cat >"$app/Settings.ini" <<INI
[General]
TargetWidth=1600
TargetHeight=1600
ResizeFit=4
OutputFormat=0
JpegQuality=9
TargetPattern=$out_scalora/%FILE%
INI

run_scalora() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$app/scalora" --process --silent "$src"
}
run_mogrify() { (cd "$src" && "$mogrify_tool" -path "$out_mogrify" -filter Lanczos -resize 1600x1600 ./*.jpg); }
run_vips() {
  local file
  for file in "$src"/*.jpg; do "$vips_tool" "$file" -s 1600x1600 -o "$out_vips/%s.jpg"; done
}
# The same loop in two processes at a time, one per core of a two-core machine.
run_vips2() {
  printf '%s\0' "$src"/*.jpg | xargs -0 -P 2 -n 1 "$vips_tool" -s 1600x1600 -o "$out_vips/%s.jpg"
}

# Runs a function with its output folder emptied first; prints seconds.
measure() {
  local name=$1 out=$2 start end
  rm -rf "$out"
  mkdir -p "$out"
  start=$(date +%s.%N)
  if ! "$name" >/dev/null 2>"$work/stderr.log"; then
    echo "scalora_batch: $name failed" >&2
    cat "$work/stderr.log" >&2
    exit 1
  fi
  end=$(date +%s.%N)
  local made
  made=$(find "$out" -name '*.jpg' | wc -l)
  if [ "$made" -ne "$count" ]; then
    echo "scalora_batch: $name wrote $made of $count files" >&2
    exit 1
  fi
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A times
for name in scalora mogrify vips vips2; do times[$name]=""; done
for ((round = 1; round <= rounds; round++)); do
  times[scalora]+="$(measure run_scalora "$out_scalora")"$'\n'
  times[mogrify]+="$(measure run_mogrify "$out_mogrify")"$'\n'
  times[vips]+="$(measure run_vips "$out_vips")"$'\n'
  times[vips2]+="$(measure run_vips2 "$out_vips")"$'\n'
done

declare -A median_of
for name in scalora mogrify vips vips2; do median_of[$name]=$(printf '%s' "${times[$name]}" | median); done

echo "$count JPEGs 4000x3000 -> Inside 1600x1600 -> JPEG, median of $rounds rounds"
printf '  %-28s %8s %12s\n' tool "wall s" "files / s"
for name in scalora mogrify vips vips2; do
  case $name in
    scalora) label="scalora --process --silent" ;;
    mogrify) label="ImageMagick mogrify" ;;
    vips) label="vipsthumbnail loop" ;;
    vips2) label="vipsthumbnail, 2 processes" ;;
  esac
  printf '  %-28s %8.3f %12.2f\n' "$label" "${median_of[$name]}" \
    "$(awk -v t="${median_of[$name]}" -v n="$count" 'BEGIN { print n / t }')"
done
awk -v s="${median_of[scalora]}" -v m="${median_of[mogrify]}" -v v="${median_of[vips]}" \
    -v v2="${median_of[vips2]}" 'BEGIN {
  printf "  throughput ratio to ImageMagick:  %.2f (target >= 2.00)\n", m / s
  printf "  throughput ratio to vipsthumbnail: %.2f\n", v / s
  printf "  time ratio to the two-process vipsthumbnail loop: %.2f (target <= 0.50: %s)\n", s / v2, s / v2 <= 0.5 ? "met" : "NOT MET"
}'
