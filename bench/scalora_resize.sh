#!/usr/bin/env bash
# Scalora's per-file work beside two peer tools, in one run: a 6000 x 4000
# JPEG resized "Inside" 1920 x 1920 and written as JPEG (quality level 9),
# against ImageMagick (`convert -filter Lanczos -resize 1920x1920 -quality
# 90`) and `vipsthumbnail -s 1920x1920`. Each round runs the three one after
# another, so a busy machine slows all of them alike; the medians of wall
# time and peak memory (GNU time -v) and their ratios are printed.
#
# Targets: at most 0.8 x vipsthumbnail's wall time and at most 1.0 x its
# peak memory (and at most 0.5 x ImageMagick's on both).
#
# Then, once: a 20000 x 20000 JPEG (400 megapixels, made by the script from
# the first image with `vips resize`) into 1920 x 1920, beside the same two
# peers; target: the engine's peak memory under 250 MiB.
#
#   scalora_resize.sh hostile
#       instead runs the engine on small files whose headers claim huge
#       pictures (written by scalora_resize_bench --hostile) and prints the
#       peak memory of each; target: every one under 100 MiB.
#
# Environment: SUITE_BENCH_BIN (the Release build folder, set by ./suite
# bench), SCALORA_BENCH_DIR (where the source images are kept, default
# ${TMPDIR:-/tmp}/scalora-bench), SCALORA_BENCH_ROUNDS (default 5),
# SCALORA_BENCH_LARGE=0 to skip the 400-megapixel run.
set -euo pipefail

bin_dir=${SUITE_BENCH_BIN:-$(cd "$(dirname "$0")/.." && pwd)/build-release}
engine="$bin_dir/bench/scalora_resize_bench"
work=${SCALORA_BENCH_DIR:-${TMPDIR:-/tmp}/scalora-bench}
rounds=${SCALORA_BENCH_ROUNDS:-5}

# The packaged ImageMagick, not a wrapper earlier in PATH.
convert_tool=/usr/bin/convert
[ -x "$convert_tool" ] || convert_tool=$(command -v convert || true)
vips_tool=$(command -v vipsthumbnail || true)
time_tool=/usr/bin/time

missing=()
[ -x "$engine" ] || missing+=("$engine (build the bench target)")
[ -n "$convert_tool" ] || missing+=("convert (Debian package imagemagick)")
[ -n "$vips_tool" ] || missing+=("vipsthumbnail (Debian package libvips-tools)")
[ -x "$time_tool" ] || missing+=("/usr/bin/time (Debian package time)")
if [ ${#missing[@]} -gt 0 ]; then
  printf 'scalora_resize: missing %s\n' "${missing[@]}" >&2
  exit 1
fi

mkdir -p "$work"

if [ "${1:-}" = hostile ]; then
  hostile="$work/hostile"
  mkdir -p "$hostile"
  "$engine" --hostile "$hostile" >/dev/null
  printf '  %-22s %7s %6s %9s  %s\n' file bytes exit "peak MiB" "engine says"
  worst=0
  for f in "$hostile"/claims*; do
    set +e
    "$time_tool" -v -o "$work/time.log" "$engine" "$f" "$work/out-hostile.jpg" 1920 1920 4 9 >/dev/null 2>"$work/stderr.log"
    code=$?
    set -e
    kib=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.log")
    worst=$(( kib > worst ? kib : worst ))
    printf '  %-22s %7d %6d %9.1f  %s\n' "$(basename "$f")" "$(stat -c %s "$f")" "$code" \
      "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" "$(head -c 110 "$work/stderr.log" | head -n 1)"
  done
  awk -v w="$worst" 'BEGIN { printf "  largest peak %.1f MiB (target < 100 MiB): %s\n", w / 1024, w < 102400 ? "met" : "NOT MET" }'
  exit 0
fi

src="$work/src-6000x4000.jpg"
if [ ! -s "$src" ]; then
  echo "making $src once"
  # A fractal plasma with a gentle blur: photo-like detail for the codecs.
  "$convert_tool" -seed 1 -size 6000x4000 plasma:fractal -blur 0x1 -quality 92 "jpg:$src.part"
  mv "$src.part" "$src"
fi

# shellcheck source=scalora_measure.bash
source "$(dirname "$0")/scalora_measure.bash"

declare -A wall rss
for name in engine convert vips; do wall[$name]=""; rss[$name]=""; done
for ((round = 1; round <= rounds; round++)); do
  read -r w m < <(measure scalora_resize "$engine" "$src" "$work/out-engine.jpg" 1920 1920 4 9)
  wall[engine]+="$w"$'\n'; rss[engine]+="$m"$'\n'
  read -r w m < <(measure scalora_resize "$convert_tool" "$src" -filter Lanczos -resize 1920x1920 -quality 90 "$work/out-convert.jpg")
  wall[convert]+="$w"$'\n'; rss[convert]+="$m"$'\n'
  read -r w m < <(measure scalora_resize "$vips_tool" "$src" -s 1920x1920 -o "$work/out-vips.jpg")
  wall[vips]+="$w"$'\n'; rss[vips]+="$m"$'\n'
done

# The engine's own split of its last run: load, resize, save.
"$engine" "$src" "$work/out-engine.jpg" 1920 1920 4 9 2>"$work/split.log" >/dev/null || true

declare -A mwall mrss
for name in engine convert vips; do
  mwall[$name]=$(printf '%s' "${wall[$name]}" | median)
  mrss[$name]=$(printf '%s' "${rss[$name]}" | median)
done

echo "6000x4000 JPEG -> Inside 1920x1920 -> JPEG, median of $rounds rounds"
printf '  %-26s %8s %10s\n' tool "wall s" "peak MiB"
for name in engine convert vips; do
  case $name in
    engine) label="scalora engine" ;;
    convert) label="ImageMagick convert" ;;
    vips) label="vipsthumbnail" ;;
  esac
  printf '  %-26s %8.3f %10.1f\n' "$label" "${mwall[$name]}" "$(awk -v k="${mrss[$name]}" 'BEGIN { print k / 1024 }')"
done
echo "  engine split: $(cat "$work/split.log")"
awk -v ew="${mwall[engine]}" -v er="${mrss[engine]}" -v cw="${mwall[convert]}" -v cr="${mrss[convert]}" \
    -v vw="${mwall[vips]}" -v vr="${mrss[vips]}" 'BEGIN {
  printf "  ratio to ImageMagick:   wall %.2f (target <= 0.50), memory %.2f (target <= 0.50)\n", ew / cw, er / cr
  printf "  ratio to vipsthumbnail: wall %.2f (target <= 0.80), memory %.2f (target <= 1.00)\n", ew / vw, er / vr
}'

[ "${SCALORA_BENCH_LARGE:-1}" = 0 ] && exit 0
large="$work/src-20000x20000.jpg"
if [ ! -s "$large" ]; then
  echo "making $large once"
  vips_bin=$(dirname "$vips_tool")/vips
  "$vips_bin" resize "$src" "$large.part.jpg[Q=90]" 3.33334 --vscale 5
  mv "$large.part.jpg" "$large"
fi
echo "20000x20000 JPEG ($(( $(stat -c %s "$large") / 1048576 )) MiB file) -> Inside 1920x1920 -> JPEG, one round"
read -r ew er < <(measure scalora_resize "$engine" "$large" "$work/out-engine-large.jpg" 1920 1920 4 9)
"$engine" "$large" "$work/out-engine-large.jpg" 1920 1920 4 9 2>"$work/split.log" >/dev/null || true
read -r vw vr < <(measure scalora_resize "$vips_tool" "$large" -s 1920x1920 -o "$work/out-vips-large.jpg")
# Debian's ImageMagick policy refuses sides beyond 16K; that is then shown.
if cw_cr=$( (measure scalora_resize "$convert_tool" "$large" -filter Lanczos -resize 1920x1920 -quality 90 \
    "$work/out-convert-large.jpg") 2>/dev/null); then
  read -r cw cr <<<"$cw_cr"
else
  cw=nan cr=nan
fi
printf '  %-26s %8s %10s\n' tool "wall s" "peak MiB"
printf '  %-26s %8.3f %10.1f\n' "scalora engine" "$ew" "$(awk -v k="$er" 'BEGIN { print k / 1024 }')"
printf '  %-26s %8.3f %10.1f\n' "vipsthumbnail" "$vw" "$(awk -v k="$vr" 'BEGIN { print k / 1024 }')"
if [ "$cw" = nan ]; then
  printf '  %-26s %s\n' "ImageMagick convert" "refused (its policy limits the picture size)"
else
  printf '  %-26s %8.3f %10.1f\n' "ImageMagick convert" "$cw" "$(awk -v k="$cr" 'BEGIN { print k / 1024 }')"
fi
echo "  engine split: $(cat "$work/split.log")"
awk -v er="$er" 'BEGIN { printf "  engine peak %.1f MiB (target < 250 MiB): %s\n", er / 1024, er < 256000 ? "met" : "NOT MET" }'
