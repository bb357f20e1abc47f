#!/usr/bin/env bash
# Trawlbeam's unattended search (-o) beside grep, ripgrep and find, in one
# run on a warm cache: a case-insensitive contents search for a literal over
# /usr/include and /usr/share, and a name-only search over /usr. Prints the
# best of a few runs of each and the ratios, and checks that the files found
# agree with the peer tools for patterns whose meaning is the same for all.
#
# Targets: contents no slower than grep -rli (ratio <= 1.0); name-only at
# most 1.2x find -iname.
set -uo pipefail

bin="${SUITE_BENCH_BIN:-$(dirname "$0")/../build-release}/bin/trawlbeam"
if [ ! -x "$bin" ]; then
  echo "trawlbeam not built: $bin" >&2
  exit 1
fi
for tool in grep find rg; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing (the suite's bench packages install it)" >&2
    exit 1
  fi
done

runs=3
contents_dirs=(/usr/include /usr/share)
names_dir=/usr
# "xmlns" only occurs as itself: no binary file spells it with NUL bytes or
# control characters between its letters, which Trawlbeam's line cutting
# would join and grep would not.
literal=xmlns

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The search reads its stored options; keep the user's own out of it.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir -p "$XDG_CONFIG_HOME"
export LC_ALL=C.UTF-8

# best_of NAME COMMAND...: runs COMMAND $runs times after one warm-up run and
# stores the shortest wall time in seconds in best[NAME].
declare -A best
best_of() {
  local name=$1
  shift
  "$@" >/dev/null 2>&1
  local shortest=
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    shortest=$(awk -v s="$start" -v e="$end" -v b="$shortest" \
      'BEGIN { t = e - s; if (b == "" || t < b) b = t; printf "%.3f", b }')
  done
  best[$name]=$shortest
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t) ? "ok" : "MISSED" }'; }

# Paths of the files a -o output lists (the result lines, not the hit lines
# or the blank lines after them).
result_paths() { grep -v -P '^\d+\t|^$' "$1" | cut -f1; }

status=0

# --- contents --------------------------------------------------------------
lookin=$(IFS=';'; echo "${contents_dirs[*]}")
best_of trawlbeam "$bin" -o "$work/contents.txt" -d "$lookin" -c "$literal" -s
best_of grep grep -rli -- "$literal" "${contents_dirs[@]}"
best_of rg rg -l -uuu -i -- "$literal" "${contents_dirs[@]}"

"$bin" -o "$work/contents.txt" -d "$lookin" -c "$literal" -s
# grep -r and rg do not follow the symbolic links they meet; Trawlbeam lists
# a link to a file as that file, so links are left out of the comparison.
result_paths "$work/contents.txt" | while IFS= read -r path; do [ -L "$path" ] || printf '%s\n' "$path"; done |
  sort >"$work/trawlbeam.set"
grep -rli -- "$literal" "${contents_dirs[@]}" | sort >"$work/grep.set"
rg -l -uuu -i -- "$literal" "${contents_dirs[@]}" | sort >"$work/rg.set"

echo "contents search for \"$literal\" in ${contents_dirs[*]} (best of $runs, warm cache)"
printf '  trawlbeam -o      %6ss  %6s files\n' "${best[trawlbeam]}" "$(wc -l <"$work/trawlbeam.set")"
printf '  grep -rli         %6ss  %6s files\n' "${best[grep]}" "$(wc -l <"$work/grep.set")"
printf '  rg -l -uuu -i     %6ss  %6s files\n' "${best[rg]}" "$(wc -l <"$work/rg.set")"
r=$(ratio "${best[trawlbeam]}" "${best[grep]}")
echo "  ratio to grep -rli: $r (target <= 1.0: $(verdict "$r" 1.0))"
echo "  ratio to rg:        $(ratio "${best[trawlbeam]}" "${best[rg]}") (stretch <= 1.0)"
for peer in grep rg; do
  if cmp -s "$work/trawlbeam.set" "$work/$peer.set"; then
    echo "  files found agree with $peer"
  else
    echo "  files found DIFFER from $peer:"
    diff "$work/trawlbeam.set" "$work/$peer.set" | head -10 | sed 's/^/    /'
    status=1
  fi
done

# --- names -----------------------------------------------------------------
# The same names for all three: ending with ".h", any letter case.
best_of trawlbeam_names "$bin" -o "$work/names.txt" -d "$names_dir" -f '\.h$' -fdn -s
best_of find find "$names_dir" -iname '*.h'
best_of rg_files rg --files -uuu --iglob '*.h' "$names_dir"

"$bin" -o "$work/names.txt" -d "$names_dir" -f '\.h$' -fdn -s
# find lists folders and links by their own names like Trawlbeam does.
cut -f1 "$work/names.txt" | sort >"$work/names.set"
find "$names_dir" -iname '*.h' | sort >"$work/find.set"

echo "name-only search for names ending in .h in $names_dir (best of $runs, warm cache)"
printf '  trawlbeam -o      %6ss  %6s entries\n' "${best[trawlbeam_names]}" "$(wc -l <"$work/names.set")"
printf '  find -iname       %6ss  %6s entries\n' "${best[find]}" "$(wc -l <"$work/find.set")"
printf '  rg --files        %6ss\n' "${best[rg_files]}"
r=$(ratio "${best[trawlbeam_names]}" "${best[find]}")
echo "  ratio to find -iname: $r (target <= 1.2: $(verdict "$r" 1.2))"
echo "  ratio to rg --files:  $(ratio "${best[trawlbeam_names]}" "${best[rg_files]}")"
if cmp -s "$work/names.set" "$work/find.set"; then
  echo "  entries found agree with find"
else
  echo "  entries found DIFFER from find:"
  diff "$work/names.set" "$work/find.set" | head -10 | sed 's/^/    /'
  status=1
fi

exit $status
