#!/usr/bin/env bash
# Trawlbeam's unattended search (-o) beside ripgrep and grep, in one run on a
# warm cache, the tools taking turns so that a machine busy with other work
# slows them alike; the best of a few runs of each is kept and the ratios
# are printed.
#
# Contents searches over /usr/include and /usr/share:
#   "xmlns"            ignoring case        literal  target <= 1.0x rg -l -uuu -i
#   "the"              ignoring case        literal  target <= 1.0x rg -l -uuu -i
#   "unsigned|struct"  case-sensitive       regex    target <= 1.3x rg -l -uuu
#   "[A-Z]+_SUSPEND"   case-sensitive       regex    target <= 1.3x rg -l -uuu
# and never slower than grep -rl. Name search: names ending in ".h" over
# /usr, at most 1.0x rg --files | rg '\.h$'. Start-up: a contents search of
# a folder holding one small file, beside rg on the same folder (what is
# left there is starting the program; printed, no target).
#
# The sets of files found are compared with the peers'. Trawlbeam's lines are
# not grep's: NUL bytes inside a line vanish (UTF-16 text reads as text),
# other control bytes read as blanks, a lone CR is a blank, and a line longer
# than 48,500 bytes is tested in pieces; it also lists links to files, which
# grep -r and rg skip. Files that differ only for these reasons are counted
# as explained; any other difference fails the run.
#
# Usage: SUITE_BENCH_BIN=build-release bash bench/trawlbeam_search.sh
# (RUNS=n sets the number of timed runs of each tool, 3 by default;
# BASELINE=path/to/trawlbeam races another build of the program as well, so
# that a change is measured before and after in the same run.)
set -uo pipefail

bin="${SUITE_BENCH_BIN:-$(dirname "$0")/../build-release}/bin/trawlbeam"
if [ ! -x "$bin" ]; then
  echo "trawlbeam not built: $bin" >&2
  exit 1
fi
for tool in grep rg; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing (the suite's bench packages install it)" >&2
    exit 1
  fi
done

runs=${RUNS:-3}
baseline=${BASELINE:-}
if [ -n "$baseline" ] && [ ! -x "$baseline" ]; then
  echo "baseline not found: $baseline" >&2
  exit 1
fi
contents_dirs=(/usr/include /usr/share)
names_dir=/usr

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The search reads its stored options; keep the user's own out of it.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir -p "$XDG_CONFIG_HOME"
export LC_ALL=C.UTF-8

now() { date +%s.%N; }
seconds() { awk -v s="$1" -v e="$2" 'BEGIN { printf "%.3f", e - s }'; }
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t) ? "ok" : "MISSED" }'; }

# race NAME1 CMD1 NAME2 CMD2 ...: each command is a string run by bash (the
# peers write to a file: ripgrep stops at its first match when it writes to
# /dev/null); one warm-up round, then $runs rounds in which every command
# runs once in turn. The shortest wall time of each lands in best[NAME].
declare -A best
race() {
  local -a names=() commands=()
  while [ $# -gt 0 ]; do
    names+=("$1")
    commands+=("$2")
    shift 2
  done
  local i r start end
  for i in "${!names[@]}"; do
    bash -c "${commands[$i]}" >/dev/null 2>&1
    best[${names[$i]}]=
  done
  for ((r = 0; r < runs; r++)); do
    for i in "${!names[@]}"; do
      start=$(now)
      bash -c "${commands[$i]}" >/dev/null 2>&1
      end=$(now)
      best[${names[$i]}]=$(smaller "$(seconds "$start" "$end")" "${best[${names[$i]}]}")
    done
  done
}

# The result lines of a -o output (not the hit lines, nor the blank lines
# after them), without links: grep -r and rg do not list them.
result_paths() {
  grep -v -P '^\d+\t|^$' "$1" | cut -f1 | while IFS= read -r path; do
    [ -L "$path" ] || printf '%s\n' "$path"
  done | sort
}

# Whether a file found by one side only is explained by how Trawlbeam cuts
# and cleans lines. $1: the file; $2: grep options for the pattern; $3: the
# pattern.
explained() {
  local file=$1 options=$2 pattern=$3
  # A line too long for the scan buffer: pieces are tested on their own.
  if awk 'length($0) > 48500 { found = 1; exit } END { exit !found }' "$file" 2>/dev/null; then
    return 0
  fi
  # NULs dropped, other control bytes and lone CRs read as blanks.
  if tr -d '\000' <"$file" | tr '\001-\010\013\014\016-\037\r' ' ' | grep -q $options -- "$pattern"; then
    return 0
  fi
  return 1
}

status=0

# compare LABEL OURS_SET PEER_SET GREP_OPTIONS PATTERN
compare() {
  local label=$1 ours=$2 theirs=$3 options=$4 pattern=$5
  if cmp -s "$ours" "$theirs"; then
    echo "    files found agree with $label ($(wc -l <"$theirs") files)"
    return
  fi
  local total=0 unexplained=0 file
  while IFS= read -r file; do
    total=$((total + 1))
    if ! explained "$file" "$options" "$pattern"; then
      unexplained=$((unexplained + 1))
      [ $unexplained -le 5 ] && echo "      unexplained: $file"
    fi
  done < <(comm -3 "$ours" "$theirs" | sed 's/^\t//')
  echo "    files found agree with $label but for $total files ($((total - unexplained)) explained by line" \
    "cleaning, long lines)"
  if [ $unexplained -gt 0 ]; then
    echo "    $unexplained differences UNEXPLAINED"
    status=1
  fi
}

lookin=$(IFS=';'; echo "${contents_dirs[*]}")

# contents NAME PATTERN TARGET OUR_FLAGS RG_FLAGS GREP_FLAGS
contents() {
  local name=$1 pattern=$2 target=$3 ours_flags=$4 rg_flags=$5 grep_flags=$6
  local q
  q=$(printf '%q' "$pattern")
  local dirs
  dirs=$(printf '%q ' "${contents_dirs[@]}")
  local -a extra=()
  [ -n "$baseline" ] && extra=(baseline "$(printf '%q' "$baseline") -o $work/base.txt -d $(printf '%q' "$lookin") -c $q \
    $ours_flags -s")
  race trawlbeam "$(printf '%q' "$bin") -o $work/out.txt -d $(printf '%q' "$lookin") -c $q $ours_flags -s" \
    rg "rg -l -uuu $rg_flags -e $q $dirs >$work/peer.txt" \
    grep "grep -rl $grep_flags -e $q $dirs >$work/peer.txt" \
    rg_lines "rg -n -uuu $rg_flags -e $q $dirs >$work/peer.txt" \
    grep_lines "grep -rn $grep_flags -e $q $dirs >$work/peer.txt" "${extra[@]}"

  "$bin" -o "$work/out.txt" -d "$lookin" -c "$pattern" $ours_flags -s
  result_paths "$work/out.txt" >"$work/ours.set"
  rg -l -uuu $rg_flags -e "$pattern" "${contents_dirs[@]}" | sort >"$work/rg.set"
  grep -rl $grep_flags -e "$pattern" "${contents_dirs[@]}" | sort >"$work/grep.set"

  echo "contents \"$pattern\" ($name) in ${contents_dirs[*]}, best of $runs"
  printf '  trawlbeam -o %-10s %7ss  %6s files\n' "$ours_flags" "${best[trawlbeam]}" "$(wc -l <"$work/ours.set")"
  printf '  rg -l -uuu %-12s %7ss  %6s files\n' "$rg_flags" "${best[rg]}" "$(wc -l <"$work/rg.set")"
  printf '  grep -rl %-14s %7ss  %6s files\n' "$grep_flags" "${best[grep]}" "$(wc -l <"$work/grep.set")"
  local r g
  r=$(ratio "${best[trawlbeam]}" "${best[rg]}")
  g=$(ratio "${best[trawlbeam]}" "${best[grep]}")
  echo "  ratio to rg:   $r (target <= $target: $(verdict "$r" "$target"))"
  echo "  ratio to grep: $g (target <= 1.0: $(verdict "$g" 1.0))"
  # -o writes every matching line of every file found, which rg -l and
  # grep -rl need not even read; printing the lines is the same work.
  printf '  (rg -n -uuu, printing the matching lines as -o does: %ss, ratio %s)\n' "${best[rg_lines]}" \
    "$(ratio "${best[trawlbeam]}" "${best[rg_lines]}")"
  printf '  (grep -rn, printing the matching lines as -o does: %ss, ratio %s)\n' "${best[grep_lines]}" \
    "$(ratio "${best[trawlbeam]}" "${best[grep_lines]}")"
  if [ -n "$baseline" ]; then
    printf '  (baseline build: %ss, ratio to rg %s; this build / baseline %s)\n' "${best[baseline]}" \
      "$(ratio "${best[baseline]}" "${best[rg]}")" "$(ratio "${best[trawlbeam]}" "${best[baseline]}")"
  fi
  compare rg "$work/ours.set" "$work/rg.set" "$grep_flags" "$pattern"
  compare grep "$work/ours.set" "$work/grep.set" "$grep_flags" "$pattern"
}

# Trawlbeam ignores case unless -cm is given, and takes the text as a literal
# unless -cr is given.
contents "literal, any case" xmlns 1.0 "" "-i" "-i"
contents "literal, any case" the 1.0 "" "-i" "-i"
contents "expression, case-sensitive" 'unsigned|struct' 1.3 "-cr -cm" "" "-E"
contents "expression, case-sensitive" '[A-Z]+_SUSPEND' 1.3 "-cr -cm" "" "-E"

# --- start-up --------------------------------------------------------------
# Every call of a script pays for starting the program and loading its
# libraries; a folder of one small file leaves little else to time.
mkdir -p "$work/one"
echo "one x line" >"$work/one/a.txt"
saved_runs=$runs
runs=$((runs * 10))
extra=()
[ -n "$baseline" ] && extra=(baseline "$(printf '%q' "$baseline") -o $work/base.txt -d $work/one -c x -s")
race trawlbeam "$(printf '%q' "$bin") -o $work/one.txt -d $work/one -c x -s" \
  rg "rg -l -uuu -i -e x $work/one >$work/peer.txt" "${extra[@]}"
runs=$saved_runs
echo "start-up: contents search of a one-file folder, best of $((runs * 10)) (each run through bash -c)"
printf '  trawlbeam -o              %7ss\n' "${best[trawlbeam]}"
printf '  rg -l -uuu -i             %7ss\n' "${best[rg]}"
echo "  ratio to rg: $(ratio "${best[trawlbeam]}" "${best[rg]}")"
if [ -n "$baseline" ]; then
  printf '  (baseline build: %ss, ratio to rg %s; this build / baseline %s)\n' "${best[baseline]}" \
    "$(ratio "${best[baseline]}" "${best[rg]}")" "$(ratio "${best[trawlbeam]}" "${best[baseline]}")"
fi
if ! grep -q "/one/a.txt	" "$work/one.txt"; then
  echo "    the one file was NOT found"
  status=1
fi

# --- names -----------------------------------------------------------------
# The pattern is given as the expression \.h$ (-fdn), which means exactly
# what find -name '*.h' means.
extra=()
[ -n "$baseline" ] && extra=(baseline "$(printf '%q' "$baseline") -o $work/base.txt -d $names_dir -f '\\.h\$' -fdn -fm -s")
race trawlbeam "$(printf '%q' "$bin") -o $work/names.txt -d $names_dir -f '\\.h\$' -fdn -fm -s" \
  rg "rg --files -uuu $names_dir | rg '\\.h\$' >$work/peer.txt" "${extra[@]}"

"$bin" -o "$work/names.txt" -d "$names_dir" -f '\.h$' -fdn -fm -s
cut -f1 "$work/names.txt" | sort >"$work/names.set"
find "$names_dir" -name '*.h' | sort >"$work/find.set"

echo "names ending in .h in $names_dir, best of $runs"
printf '  trawlbeam -o              %7ss  %6s entries\n' "${best[trawlbeam]}" "$(wc -l <"$work/names.set")"
printf "  rg --files | rg '\\.h\$'    %7ss\n" "${best[rg]}"
r=$(ratio "${best[trawlbeam]}" "${best[rg]}")
echo "  ratio to rg: $r (target <= 1.0: $(verdict "$r" 1.0))"
if [ -n "$baseline" ]; then
  printf '  (baseline build: %ss, ratio to rg %s; this build / baseline %s)\n' "${best[baseline]}" \
    "$(ratio "${best[baseline]}" "${best[rg]}")" "$(ratio "${best[trawlbeam]}" "${best[baseline]}")"
fi
# find lists folders and links by their own names as Trawlbeam does.
if cmp -s "$work/names.set" "$work/find.set"; then
  echo "    entries found agree with find -name '*.h'"
else
  echo "    entries found DIFFER from find -name '*.h':"
  diff "$work/names.set" "$work/find.set" | head -10 | sed 's/^/      /'
  status=1
fi

exit $status
